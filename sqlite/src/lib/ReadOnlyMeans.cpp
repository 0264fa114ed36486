#include "ReadOnlyMeans.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "qorv/cppsqlite/CppSQLite3Exception.hpp"
#include "qorv/platform/FileKind.hpp"

namespace qorv::cppsqlite::detail {
namespace {

using qorv::platform::FileKind;
using qorv::platform::fileKindOf;

constexpr std::size_t kHeaderSize = 100;
constexpr char kHeaderMagic[] = "SQLite format 3";  // with its zero, the first 16 bytes
constexpr std::size_t kWriteVersionOffset = 18;
constexpr std::size_t kReadVersionOffset = 19;
constexpr char kWalVersion = 2;
// Every connection of SQLite's unix file system keeps a read lock on this byte of the "-shm"
// index for as long as it is open (the "dead man switch" of the WAL index).
constexpr off_t kShmLiveConnectionByte = 128;
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

bool hasWalHeader(const std::string& path) {
    std::array<char, kHeaderSize> header{};
    std::ifstream file(path, std::ios::binary);
    if (!file.read(header.data(), header.size())) {
        return false;
    }
    return std::equal(std::begin(kHeaderMagic), std::end(kHeaderMagic), header.begin()) &&
           (header[kWriteVersionOffset] == kWalVersion ||
            header[kReadVersionOffset] == kWalVersion);
}

// True when some connection (of any process, this one included) has the index open. Asks with an
// open-file-description lock, which sees the locks of this process's own connections too, and
// takes none.
bool hasLiveConnection(const std::string& shmPath) {
    if (fileKindOf(shmPath) != FileKind::Regular) {
        return false;
    }
    const int fd = ::open(shmPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kShmLiveConnectionByte;
    probe.l_len = 1;
    const bool live = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return live;
}

}  // namespace

void checkRegularFile(const std::string& path) {
    switch (fileKindOf(path)) {
        case FileKind::Regular:
            return;
        case FileKind::Missing:
            throw CppSQLite3Exception(SQLITE_CANTOPEN, "unable to open database file");
        case FileKind::Folder:
            throw CppSQLite3Exception(SQLITE_CANTOPEN, "database path is a folder");
        case FileKind::Other:
            break;
    }
    throw CppSQLite3Exception(SQLITE_CANTOPEN, "database path is not a regular file");
}

ReadOnlyMeans chooseReadOnlyMeans(const std::string& path) {
    // SQLite opens these beside the database without asking what they are.
    for (const char* suffix : kCompanionSuffixes) {
        const FileKind kind = fileKindOf(path + suffix);
        if (kind != FileKind::Missing && kind != FileKind::Regular) {
            throw CppSQLite3Exception(
                SQLITE_CANTOPEN,
                (std::string("database's \"") + suffix + "\" file is not a regular file").c_str());
        }
    }
    const bool wal = fileKindOf(path + "-wal") != FileKind::Missing;
    if (!wal && !hasWalHeader(path)) {
        return ReadOnlyMeans::InPlace;
    }
    return wal && hasLiveConnection(path + "-shm") ? ReadOnlyMeans::InPlace
                                                   : ReadOnlyMeans::Snapshot;
}

}  // namespace qorv::cppsqlite::detail
