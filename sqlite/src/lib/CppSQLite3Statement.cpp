/*
 * Holds a prepared statement through binding, running and resetting. execQuery() hands out queries
 * that share the slot but do not own the statement, so it must stay alive here while they are
 * read. Call reset() after a run before binding again, since SQLite refuses to bind to a statement
 * that has been stepped.
 */
#include "qorv/cppsqlite/CppSQLite3Statement.hpp"

#include <utility>

#include "StatementSlot.hpp"

using namespace qorv::cppsqlite::detail;

CppSQLite3Statement::CppSQLite3Statement() = default;

CppSQLite3Statement::CppSQLite3Statement(sqlite3* db, std::shared_ptr<StatementSlot> slot)
    : db_(db), slot_(std::move(slot)) {}

CppSQLite3Statement::CppSQLite3Statement(CppSQLite3Statement&& other) noexcept
    : db_(other.db_), slot_(std::move(other.slot_)) {}

// Can throw, because finalize() reports an earlier failed step; `other` then still has its
// statement and this object has none.
CppSQLite3Statement& CppSQLite3Statement::operator=(CppSQLite3Statement&& other) {
    if (this != &other) {
        finalize();
        db_ = other.db_;
        slot_ = std::move(other.slot_);
    }
    return *this;
}

CppSQLite3Statement::~CppSQLite3Statement() {
    try {
        finalize();
    } catch (...) {
    }
}

sqlite3_stmt* CppSQLite3Statement::checkStatement() const {
    if (!slot_ || slot_->statement == nullptr) {
        raiseWrapperError(kNullStatement);
    }
    return slot_->statement;
}

// Parameters count from 1; an index outside the statement's range raises the exception.
void CppSQLite3Statement::bindInt64(int parameter, std::int64_t value) {
    const int result = sqlite3_bind_int64(checkStatement(), parameter, value);
    if (result != SQLITE_OK) {
        throw CppSQLite3Exception(result, "Error binding int64 param");
    }
}

void CppSQLite3Statement::bindText(int parameter, const std::string& value) {
    // SQLite copies the text, so the caller's string may go right after.
    const int result = sqlite3_bind_text64(checkStatement(), parameter, value.data(), value.size(),
                                           SQLITE_TRANSIENT, SQLITE_UTF8);
    if (result != SQLITE_OK) {
        throw CppSQLite3Exception(result, "Error binding string param");
    }
}

// The first step happens here, so execution errors can surface before any row is read. SQLITE_DONE
// gives a query already at its end; `false` keeps ownership here.
CppSQLite3Query CppSQLite3Statement::execQuery() {
    if (db_ == nullptr) {
        raiseWrapperError(kDatabaseNotOpen);
    }
    sqlite3_stmt* statement = checkStatement();
    const int result = sqlite3_step(statement);
    if (result == SQLITE_DONE || result == SQLITE_ROW) {
        return CppSQLite3Query(db_, slot_, result == SQLITE_DONE, false);
    }
    // The reset returns the failed step's error code and leaves the statement ready to run again.
    const int reset = sqlite3_reset(statement);
    throw CppSQLite3Exception(reset, errorMessage(db_));
}

// Does nothing without a statement. It also throws if the latest step failed, for example in
// nextRow() of a query sharing the slot.
void CppSQLite3Statement::reset() {
    if (slot_ && slot_->statement != nullptr) {
        check(sqlite3_reset(slot_->statement), db_);
    }
}

void CppSQLite3Statement::finalize() {
    if (slot_ && slot_->statement != nullptr) {
        const int result = slot_->finalize();
        slot_.reset();
        check(result, db_);
    }
}
