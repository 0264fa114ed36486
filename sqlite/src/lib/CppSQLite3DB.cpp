#include "qorv/cppsqlite/CppSQLite3DB.hpp"

#include <memory>

#include "DatabaseSnapshot.hpp"
#include "ReadOnlyMeans.hpp"
#include "StatementSlot.hpp"

namespace {

using namespace qorv::cppsqlite::detail;

// A first read: it rolls back a hot journal where the connection may write, and fails with
// SQLITE_READONLY_ROLLBACK where it may not. It does not wait for a writer (whose journal is not
// hot); other failures are left to the caller's queries.
bool readFindsHotJournal(sqlite3* db, int busyTimeoutMs) {
    sqlite3_busy_timeout(db, 0);
    const int result =
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return result != SQLITE_OK && sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK;
}

std::shared_ptr<StatementSlot> makeSlot(sqlite3_stmt* statement) {
    try {
        return std::make_shared<StatementSlot>(statement);
    } catch (...) {
        sqlite3_finalize(statement);
        throw;
    }
}

}  // namespace

CppSQLite3DB::CppSQLite3DB() = default;

CppSQLite3DB::~CppSQLite3DB() {
    try {
        close();
    } catch (...) {
    }
}

void CppSQLite3DB::open(const std::string& path, OpenMode mode) {
    close();
    if (mode == OpenMode::ReadOnly) {
        openReadOnly(path);
    } else {
        connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    }
}

void CppSQLite3DB::openReadOnly(const std::string& path) {
    checkRegularFile(path);
    if (chooseReadOnlyMeans(path) == ReadOnlyMeans::InPlace) {
        connect(path, SQLITE_OPEN_READONLY);
        if (!readFindsHotJournal(db_, busyTimeoutMs_)) {
            return;
        }
        close();
    }
    auto snapshot = std::make_unique<DatabaseSnapshot>(path);
    // Recovery of the WAL index and the rollback of a journal happen in the copy, then the copy
    // is read like any database.
    connect(snapshot->database(), SQLITE_OPEN_READWRITE);
    readFindsHotJournal(db_, busyTimeoutMs_);
    close();
    connect(snapshot->database(), SQLITE_OPEN_READONLY);
    snapshot_ = std::move(snapshot);
}

void CppSQLite3DB::connect(const std::string& name, int flags) {
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (result != SQLITE_OK) {
        CppSQLite3Exception error(result, sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        throw error;
    }
    db_ = db;
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
}

void CppSQLite3DB::close() {
    if (db_ == nullptr) {
        return;
    }
    // Deferred while statements of this connection live, so none of them is left dangling.
    if (sqlite3_close_v2(db_) != SQLITE_OK) {
        raiseWrapperError(kUnableToClose);
    }
    db_ = nullptr;
    snapshot_.reset();
}

void CppSQLite3DB::checkDB() const {
    if (db_ == nullptr) {
        raiseWrapperError(kDatabaseNotOpen);
    }
}

int CppSQLite3DB::execUpdate(const std::string& sql) {
    checkDB();
    char* message = nullptr;
    const int result = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (result != SQLITE_OK) {
        raiseExecutionError(result, message, db_);
    }
    return sqlite3_changes(db_);
}

sqlite3_stmt* CppSQLite3DB::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr), db_);
    // Text without any SQL (blank or only a comment) prepares to no statement.
    if (statement == nullptr) {
        raiseWrapperError(kNullStatement);
    }
    return statement;
}

CppSQLite3Query CppSQLite3DB::execQuery(const char* sql) {
    checkDB();
    auto slot = makeSlot(prepare(sql));
    const int result = sqlite3_step(slot->statement);
    if (result == SQLITE_DONE || result == SQLITE_ROW) {
        return CppSQLite3Query(db_, std::move(slot), result == SQLITE_DONE, true);
    }
    const int finalized = slot->finalize();
    throw CppSQLite3Exception(finalized, errorMessage(db_));
}

CppSQLite3Statement CppSQLite3DB::compileStatement(const char* sql) {
    checkDB();
    return CppSQLite3Statement(db_, makeSlot(prepare(sql)));
}

CppSQLite3Table CppSQLite3DB::getTable(const std::string& sql) {
    checkDB();
    char** results = nullptr;
    int rows = 0;
    int columns = 0;
    char* message = nullptr;
    const int result = sqlite3_get_table(db_, sql.c_str(), &results, &rows, &columns, &message);
    if (result != SQLITE_OK) {
        sqlite3_free_table(results);
        raiseExecutionError(result, message, db_);
    }
    return CppSQLite3Table(results, rows, columns);
}
