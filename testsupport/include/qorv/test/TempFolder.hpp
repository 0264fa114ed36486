#pragma once

#include <boost/filesystem.hpp>

namespace qorv::test {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder()
        : path_(boost::filesystem::temp_directory_path() /
                boost::filesystem::unique_path("qorv-test-%%%%-%%%%-%%%%")) {
        boost::filesystem::create_directories(path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(path_, ignored);
    }
    const boost::filesystem::path& path() const { return path_; }

  private:
    boost::filesystem::path path_;
};

}  // namespace qorv::test
