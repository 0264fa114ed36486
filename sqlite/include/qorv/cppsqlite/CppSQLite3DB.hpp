#pragma once

#include <memory>
#include <string>

#include "qorv/cppsqlite/CppSQLite3Exception.hpp"
#include "qorv/cppsqlite/CppSQLite3Query.hpp"
#include "qorv/cppsqlite/CppSQLite3Statement.hpp"
#include "qorv/cppsqlite/CppSQLite3Table.hpp"

namespace qorv::cppsqlite::detail {
class DatabaseSnapshot;
}

// A connection to one SQLite database. Not copyable; objects that use one database share it
// through a shared pointer. Statements and queries may outlive it: closing defers until their
// statements are finalized. The connection runs in SQLite's serialized mode, but each query,
// statement or table belongs to one thread at a time. Errors are CppSQLite3Exception.
class CppSQLite3DB {
  public:
    enum class OpenMode {
        // Reads an existing regular file; nothing is created or written beside or inside it
        // (a live writer's own "-wal" and "-shm" aside), and each read sees one committed state.
        // Where SQLite can share the database as it is (a rollback journal, or a WAL with a live
        // connection keeping its index), each read sees the latest committed state. Where it
        // could not without writing beside it (a WAL without a live connection, a hot journal),
        // the connection reads a private copy of the database and its WAL or journal, taken at
        // open (and rolled back there, for a hot journal).
        ReadOnly,
        // Reads and writes, creating the file when missing (for databases the caller owns).
        ReadWriteCreate,
    };

    static constexpr int kDefaultBusyTimeoutMs = 60000;

    CppSQLite3DB();
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;
    virtual ~CppSQLite3DB();

    // Opens the database at `path` (UTF-8), closing any connection held before, and sets the
    // busy timeout to kDefaultBusyTimeoutMs. A failure raises SQLite's code and message and
    // leaves no connection.
    void open(const std::string& path, OpenMode mode = OpenMode::ReadOnly);
    // Closes the connection, if any ("Unable to close database" when SQLite refuses).
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // True when a ReadOnly connection reads a private copy taken at open.
    bool readsSnapshot() const { return snapshot_ != nullptr; }

    // Runs SQL that yields no rows (such as "PRAGMA busy_timeout=15000"); returns the number of
    // rows changed by its last statement.
    int execUpdate(const std::string& sql);
    // Prepares the SQL and steps it once: the query stands on the first row or at the end.
    CppSQLite3Query execQuery(const char* sql);
    CppSQLite3Query execQuery(const std::string& sql) { return execQuery(sql.c_str()); }
    CppSQLite3Statement compileStatement(const char* sql);
    CppSQLite3Statement compileStatement(const std::string& sql) {
        return compileStatement(sql.c_str());
    }
    CppSQLite3Table getTable(const std::string& sql);

  private:
    void connect(const std::string& name, int flags);
    void openReadOnly(const std::string& path);
    void checkDB() const;
    sqlite3_stmt* prepare(const char* sql);

    sqlite3* db_ = nullptr;
    int busyTimeoutMs_ = kDefaultBusyTimeoutMs;
    std::unique_ptr<qorv::cppsqlite::detail::DatabaseSnapshot> snapshot_;
};
