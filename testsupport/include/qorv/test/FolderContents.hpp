#pragma once

#include <iterator>
#include <map>
#include <string>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>

namespace qorv::test {

// Name -> whole contents of every entry of a folder, for checking that something left the
// folder byte for byte as it was. What is no regular file (a FIFO, a folder, a loop of links)
// counts as "(special)". With `shmByPresence` a "-shm" index counts by presence only: a live
// SQLite writer's index is shared memory that every reader marks while it reads.
inline std::map<std::string, std::string> folderContents(const boost::filesystem::path& folder,
                                                         bool shmByPresence = false) {
    namespace fs = boost::filesystem;
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        boost::system::error_code ignored;  // a loop of links has no status
        if (fs::status(entry.path(), ignored).type() != fs::regular_file) {
            files[name] = "(special)";
        } else if (shmByPresence && name.size() > 4 &&
                   name.compare(name.size() - 4, 4, "-shm") == 0) {
            files[name] = "(present)";
        } else {
            fs::ifstream in(entry.path(), std::ios::binary);
            files[name] = std::string((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        }
    }
    return files;
}

}  // namespace qorv::test
