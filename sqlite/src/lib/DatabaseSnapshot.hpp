#pragma once

#include <string>

namespace qorv::cppsqlite::detail {

// A private copy of a database with its "-wal" and "-journal" files (those present), in a
// folder of its own under the system's temporary folder; the folder goes with the object.
// The copy is taken again when a source file changed while it was copied (a writer that
// appeared meanwhile), so it holds one state of the files; CppSQLite3Exception SQLITE_BUSY when
// they never stay still, SQLITE_CANTOPEN when no copy can be made.
class DatabaseSnapshot {
  public:
    explicit DatabaseSnapshot(const std::string& path);
    DatabaseSnapshot(const DatabaseSnapshot&) = delete;
    DatabaseSnapshot& operator=(const DatabaseSnapshot&) = delete;
    ~DatabaseSnapshot();

    // The copy of the database; its companions are beside it under SQLite's names.
    const std::string& database() const { return database_; }

  private:
    std::string folder_;
    std::string database_;
};

}  // namespace qorv::cppsqlite::detail
