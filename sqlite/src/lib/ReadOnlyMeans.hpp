#pragma once

#include <string>

namespace qorv::cppsqlite::detail {

// How a database is read without writing anything beside it.
enum class ReadOnlyMeans {
    // A read-only connection to the file itself: each read sees the latest committed state.
    InPlace,
    // A private copy of the database and its WAL taken now, read in a temporary folder.
    Snapshot,
};

// Raises CppSQLite3Exception SQLITE_CANTOPEN unless `path` names a regular file (links
// followed), so that nothing opens a FIFO, a device or a folder.
void checkRegularFile(const std::string& path);

// The means for the database at `path`. A database in WAL mode (or with a "-wal" beside it)
// can be shared in place only while a live connection keeps its "-wal" and "-shm" index: any
// other reader would create or rebuild those files. Rollback-journal databases are read in
// place (a hot journal is found at the first read).
ReadOnlyMeans chooseReadOnlyMeans(const std::string& path);

}  // namespace qorv::cppsqlite::detail
