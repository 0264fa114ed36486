#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace qorv::cppsqlite::detail {
struct StatementSlot;
}

// A forward-only cursor over the rows of a statement's result. A query made by
// CppSQLite3DB::execQuery owns its statement; one made by CppSQLite3Statement::execQuery uses the
// statement of that object, which keeps ownership (finalizing that statement leaves the query
// without one). Move-only: moving hands the statement over and leaves the source without one.
// Not thread-safe; errors are CppSQLite3Exception.
class CppSQLite3Query {
  public:
    // No statement, at its end.
    CppSQLite3Query();
    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    // Finalizes this query's own statement first (errors swallowed), then takes over the other's.
    CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query(const CppSQLite3Query&) = delete;
    CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;
    virtual ~CppSQLite3Query();

    int numFields() const;
    // The first column of that name (case-sensitive), else "Invalid field name requested".
    int fieldIndex(const char* name) const;
    // SQLite's fundamental type of the column in the current row (SQLITE_INTEGER ... SQLITE_NULL).
    // Columns outside 0 .. numFields()-1 raise "Invalid field index requested".
    int fieldDataType(int column) const;
    bool fieldIsNull(int column) const;
    // The column's text, null for NULL; valid until the cursor moves.
    const char* fieldValue(int column) const;

    // The column converted by SQLite, or `nullValue` for NULL.
    int getIntField(int column, int nullValue = 0) const;
    std::int64_t getInt64Field(int column, std::int64_t nullValue = 0) const;
    double getFloatField(int column, double nullValue = 0.0) const;
    std::string getStringField(int column, const char* nullValue = "") const;
    // The column's bytes (valid until the cursor moves) and their number in `length`.
    const unsigned char* getBlobField(const char* name, int& length) const;
    const unsigned char* getBlobField(int column, int& length) const;

    bool eof() const;
    void nextRow();
    // Finalizes an owned statement; a query that does not own its statement does nothing.
    void finalize();

  private:
    friend class CppSQLite3DB;
    friend class CppSQLite3Statement;

    CppSQLite3Query(sqlite3* db, std::shared_ptr<qorv::cppsqlite::detail::StatementSlot> slot,
                    bool eof, bool ownsStatement);

    sqlite3_stmt* checkStatement() const;
    void checkColumn(int column) const;
    void release() noexcept;

    sqlite3* db_ = nullptr;
    std::shared_ptr<qorv::cppsqlite::detail::StatementSlot> slot_;
    bool eof_ = true;
    int columns_ = 0;
    bool ownsStatement_ = false;
};
