#pragma once

#include <cstdint>
#include <fstream>
#include <mutex>

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree.hpp>

#include "qorv/logging/impl/ISink.hpp"

namespace qorv::logging::impl {

// Appends lines to one file; once the file is larger than the maximum size it becomes a
// numbered backup ("host.bak_<n>.log") and a new file starts. When the file cannot be written,
// lines go to the status reporter's error channel instead, so they are not lost silently.
// Size check, rollover and write of one line happen under the sink's own mutex.
class RollingFileSink final : public ISink {
  public:
    enum class RollingType { ResetOldest = 0, SteadyRotate = 1 };

    static constexpr std::int64_t kDefaultMaxFileSize = 1024000;
    static constexpr std::int64_t kMinMaxFileSize = 10240;
    static constexpr std::int32_t kDefaultMaxBackups = 10;

    // Reads "file-path", "max-file-size", "max-backups" and "rolling-type" from the <sink>
    // element, creates the file's folders and opens it; raises when that fails.
    explicit RollingFileSink(const boost::property_tree::ptree& element);

    void write(const LogEvent& event) override;

    const boost::filesystem::path& path() const { return path_; }
    std::int64_t maxFileSize() const { return maxFileSize_; }
    std::int32_t maxBackups() const { return maxBackups_; }
    RollingType rollingType() const { return rollingType_; }

    // Backup n of a file: its extension replaced by ".bak_<n>" + the extension.
    static boost::filesystem::path backupPath(const boost::filesystem::path& file, int n);

  private:
    void rollOver();
    void rollResetOldest();
    void rollSteadyRotate();
    // Deletes a backup in the way; when that fails, renames it away. False when both failed.
    bool clearBackup(const boost::filesystem::path& backup);
    void reopen();

    boost::filesystem::path path_;
    std::ofstream stream_;
    std::int64_t maxFileSize_ = kDefaultMaxFileSize;
    std::int32_t maxBackups_ = kDefaultMaxBackups;
    std::int32_t nextBackup_ = 0;
    RollingType rollingType_ = RollingType::ResetOldest;
    std::mutex mutex_;
};

// The value of a "max-file-size" text: the default when invalid, small sizes raised to the
// minimum, 0 kept (no rollover).
std::int64_t maxFileSizeFromText(const std::string& text);
// The value of a "max-backups" text: an optionally signed integer; the default unless positive.
std::int32_t maxBackupsFromText(const std::string& text);

}  // namespace qorv::logging::impl
