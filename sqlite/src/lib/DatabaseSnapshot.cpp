/*
 * Copies a database and its companion files into a new temporary folder. File states are taken
 * before and after each copy, and the copy counts only if both agree; otherwise it is made again,
 * up to kCopyAttempts times.
 */
#include "DatabaseSnapshot.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "qorv/cppsqlite/CppSQLite3Exception.hpp"

namespace qorv::cppsqlite::detail {
namespace {

namespace fs = std::filesystem;

// statesOf() and the copy loop share this order, so state i belongs to suffix i. The "-shm" index
// is left out because SQLite can rebuild it from the "-wal" file.
constexpr const char* kCopiedSuffixes[] = {"", "-wal", "-journal"};
constexpr int kCopyAttempts = 5;

// What tells one state of a file from another: presence, size, change time.
struct FileState {
    // Tells an empty file from an absent one, which both have size 0.
    bool present = false;
    off_t size = 0;
    long seconds = 0, nanoseconds = 0;
    bool operator==(const FileState& o) const {
        return present == o.present && size == o.size && seconds == o.seconds &&
               nanoseconds == o.nanoseconds;
    }
};

// A file that stat() cannot reach counts as absent.
std::vector<FileState> statesOf(const std::string& path) {
    std::vector<FileState> states;
    for (const char* suffix : kCopiedSuffixes) {
        struct stat status {};
        FileState state;
        if (::stat((path + suffix).c_str(), &status) == 0) {
            state = {true, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
        }
        states.push_back(state);
    }
    return states;
}

std::string makePrivateFolder() {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "qorv-db-snapshot-XXXXXX").string();
    // mkdtemp() replaces the X's in `pattern` itself, so the string returned below is the real
    // folder name.
    if (error || ::mkdtemp(pattern.data()) == nullptr) {
        throw CppSQLite3Exception(SQLITE_CANTOPEN, "unable to create a folder for a database copy");
    }
    return pattern;
}

}  // namespace

DatabaseSnapshot::DatabaseSnapshot(const std::string& path)
    : folder_(makePrivateFolder()), database_(folder_ + "/snapshot.db") {
    try {
        for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
            const std::vector<FileState> before = statesOf(path);
            for (std::size_t i = 0; i < before.size(); ++i) {
                const std::string target = database_ + kCopiedSuffixes[i];
                // copy_file() refuses an existing target, and a companion that has vanished since
                // the last attempt must not linger.
                fs::remove(target);
                if (before[i].present) {
                    fs::copy_file(path + kCopiedSuffixes[i], target);
                }
            }
            // If the "-wal" grew from 4096 to 8192 bytes meanwhile, the states differ and the loop
            // starts over.
            if (statesOf(path) == before) {
                return;
            }
        }
    } catch (const fs::filesystem_error&) {
        // A constructor that throws gets no destructor call, so the folder is removed here.
        fs::remove_all(folder_);
        throw CppSQLite3Exception(SQLITE_CANTOPEN, "unable to copy the database");
    }
    fs::remove_all(folder_);
    throw CppSQLite3Exception(SQLITE_BUSY, "database kept changing while it was copied");
}

DatabaseSnapshot::~DatabaseSnapshot() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

}  // namespace qorv::cppsqlite::detail
