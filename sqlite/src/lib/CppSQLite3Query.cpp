/*
 * Reads the rows of a prepared statement, one current row at a time. The constructor steps
 * nothing: its caller passes the state in `eof`, and nextRow() moves on from there. The handle
 * sits in a slot that may be shared, so each access goes through checkStatement() first, and
 * column reads then check the index. Only a query with ownsStatement_ set finalizes the statement;
 * the others just drop their share of the slot.
 */
#include "qorv/cppsqlite/CppSQLite3Query.hpp"

#include <cstring>
#include <utility>

#include "StatementSlot.hpp"

using namespace qorv::cppsqlite::detail;

CppSQLite3Query::CppSQLite3Query() = default;

CppSQLite3Query::CppSQLite3Query(sqlite3* db, std::shared_ptr<StatementSlot> slot, bool eof,
                                 bool ownsStatement)
    : db_(db),
      slot_(std::move(slot)),
      eof_(eof),
      columns_(sqlite3_column_count(slot_->statement)),
      ownsStatement_(ownsStatement) {}

// Moving empties the source's slot_, so the source raises kNullStatement when used and finalizes
// nothing, although its ownsStatement_ keeps its value.
CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept
    : db_(other.db_),
      slot_(std::move(other.slot_)),
      eof_(other.eof_),
      columns_(other.columns_),
      ownsStatement_(other.ownsStatement_) {}

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept {
    if (this != &other) {
        // The old statement goes first, while ownsStatement_ still describes it.
        release();
        db_ = other.db_;
        slot_ = std::move(other.slot_);
        eof_ = other.eof_;
        columns_ = other.columns_;
        ownsStatement_ = other.ownsStatement_;
    }
    return *this;
}

CppSQLite3Query::~CppSQLite3Query() {
    release();
}

// finalize() throws when the last step had failed, which neither the destructor nor the noexcept
// move may let out. The reset afterwards matters for a shared statement, where finalize() returns
// early and keeps the slot.
void CppSQLite3Query::release() noexcept {
    try {
        finalize();
    } catch (...) {
    }
    slot_.reset();
}

sqlite3_stmt* CppSQLite3Query::checkStatement() const {
    // No slot means default-built, moved-from or finished; a slot with a null statement means that
    // its owner finalized it.
    if (!slot_ || slot_->statement == nullptr) {
        raiseWrapperError(kNullStatement);
    }
    return slot_->statement;
}

void CppSQLite3Query::checkColumn(int column) const {
    // With 3 columns, 0 to 2 pass; with none, even 0 is refused.
    if (column < 0 || column > columns_ - 1) {
        raiseWrapperError(kInvalidFieldIndex);
    }
}

int CppSQLite3Query::numFields() const {
    checkStatement();
    return columns_;
}

// The match is exact, case included, and the first of several equal names wins. A null name raises
// the same error as an unknown one.
int CppSQLite3Query::fieldIndex(const char* name) const {
    sqlite3_stmt* statement = checkStatement();
    if (name != nullptr) {
        for (int column = 0; column < columns_; ++column) {
            const char* columnName = sqlite3_column_name(statement, column);
            if (columnName != nullptr && std::strcmp(name, columnName) == 0) {
                return column;
            }
        }
    }
    raiseWrapperError(kInvalidFieldName);
}

// This describes the current row's value. Ask before reading the value in another form, as SQLite
// leaves the type undefined after a conversion.
int CppSQLite3Query::fieldDataType(int column) const {
    sqlite3_stmt* statement = checkStatement();
    checkColumn(column);
    return sqlite3_column_type(statement, column);
}

bool CppSQLite3Query::fieldIsNull(int column) const {
    return fieldDataType(column) == SQLITE_NULL;
}

// Null for an SQL NULL. SQLite owns the text, which lasts only until the next step, a conversion
// of the column or the end of the statement.
const char* CppSQLite3Query::fieldValue(int column) const {
    sqlite3_stmt* statement = checkStatement();
    checkColumn(column);
    return reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
}

int CppSQLite3Query::getIntField(int column, int nullValue) const {
    // This call also checks the statement and the index, so the slot can be used directly below.
    if (fieldDataType(column) == SQLITE_NULL) {
        return nullValue;
    }
    return sqlite3_column_int(slot_->statement, column);
}

std::int64_t CppSQLite3Query::getInt64Field(int column, std::int64_t nullValue) const {
    if (fieldDataType(column) == SQLITE_NULL) {
        return nullValue;
    }
    return sqlite3_column_int64(slot_->statement, column);
}

double CppSQLite3Query::getFloatField(int column, double nullValue) const {
    if (fieldDataType(column) == SQLITE_NULL) {
        return nullValue;
    }
    return sqlite3_column_double(slot_->statement, column);
}

std::string CppSQLite3Query::getStringField(int column, const char* nullValue) const {
    if (fieldDataType(column) == SQLITE_NULL) {
        return nullValue != nullptr ? nullValue : "";
    }
    // Text before length: the call may convert the value, and sqlite3_column_bytes() then counts
    // the converted text.
    const auto* text = sqlite3_column_text(slot_->statement, column);
    if (text == nullptr) {
        return {};
    }
    // The explicit length keeps zero bytes inside the text.
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(slot_->statement, column)));
}

const unsigned char* CppSQLite3Query::getBlobField(const char* name, int& length) const {
    return getBlobField(fieldIndex(name), length);
}

// A zero-length blob comes back as a null pointer with length 0, just as an SQL NULL does. The
// bytes belong to SQLite.
const unsigned char* CppSQLite3Query::getBlobField(int column, int& length) const {
    sqlite3_stmt* statement = checkStatement();
    checkColumn(column);
    // The bytes first: asking for them may convert the value, which changes its length.
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
    length = sqlite3_column_bytes(statement, column);
    return bytes;
}

bool CppSQLite3Query::eof() const {
    checkStatement();
    return eof_;
}

void CppSQLite3Query::nextRow() {
    sqlite3_stmt* statement = checkStatement();
    const int result = sqlite3_step(statement);
    if (result == SQLITE_DONE) {
        eof_ = true;
        return;
    }
    if (result == SQLITE_ROW) {
        return;
    }
    // Give up the statement: an owned one is finalized, a shared one stays with its owner.
    int code = result;
    if (ownsStatement_) {
        // sqlite3_finalize() repeats the failed step's error, so the code and the connection's
        // message below still agree.
        code = slot_->finalize();
    }
    slot_.reset();
    throw CppSQLite3Exception(code, errorMessage(db_));
}

void CppSQLite3Query::finalize() {
    if (!ownsStatement_ || !slot_ || slot_->statement == nullptr) {
        return;
    }
    const int result = slot_->finalize();
    // The slot goes before the check, so the query is already empty if that throws and a second
    // call does nothing.
    slot_.reset();
    check(result, db_);
}
