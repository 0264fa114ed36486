#pragma once

#include <sqlite3.h>

#include "qorv/cppsqlite/CppSQLite3Exception.hpp"

namespace qorv::cppsqlite::detail {

// The one place a statement handle lives. Its owner (a CppSQLite3Statement or an owning query)
// finalizes it and clears the slot; queries that use the statement share the slot, so they see
// a finalized statement as none instead of touching freed memory. Whatever is still in the slot
// when the last user goes is finalized then.
struct StatementSlot {
    explicit StatementSlot(sqlite3_stmt* handle) : statement(handle) {}
    StatementSlot(const StatementSlot&) = delete;
    StatementSlot& operator=(const StatementSlot&) = delete;
    ~StatementSlot() { sqlite3_finalize(statement); }

    // Finalizes the statement and clears the slot; returns SQLite's result.
    int finalize() noexcept {
        const int result = sqlite3_finalize(statement);
        statement = nullptr;
        return result;
    }

    sqlite3_stmt* statement;
};

inline constexpr const char* kDatabaseNotOpen = "Database not open";
inline constexpr const char* kNullStatement = "Null Virtual Machine pointer";
inline constexpr const char* kInvalidFieldIndex = "Invalid field index requested";
inline constexpr const char* kInvalidFieldName = "Invalid field name requested";
inline constexpr const char* kNullResults = "Null Results pointer";
inline constexpr const char* kUnableToClose = "Unable to close database";

// Misuse detected by the wrapper itself (code 1000).
[[noreturn]] inline void raiseWrapperError(const char* text) {
    throw CppSQLite3Exception(CppSQLite3Exception::CPPSQLITE_ERROR, text);
}

inline constexpr const char* kHotJournal =
    "hot journal: the database has an interrupted write that a reader cannot roll back";

// The connection's current message; SQLite's own for a hot journal speaks of writing.
inline const char* errorMessage(sqlite3* db) {
    return sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK ? kHotJournal
                                                                    : sqlite3_errmsg(db);
}

// The error of a one-shot execution that handed back its own `message` (released here).
[[noreturn]] inline void raiseExecutionError(int result, char* message, sqlite3* db) {
    if (sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK) {
        sqlite3_free(message);
        throw CppSQLite3Exception(result, kHotJournal);
    }
    throw CppSQLite3Exception(result, message, true);
}

// Turns a failed result into the error with the connection's current message.
inline void check(int result, sqlite3* db) {
    if (result != SQLITE_OK) {
        throw CppSQLite3Exception(result, errorMessage(db));
    }
}

}  // namespace qorv::cppsqlite::detail
