#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qorv/cppsqlite/CppSQLite3Query.hpp"

// A prepared statement that can be run again and again with new parameter values: bind, then
// execQuery, read the first row (or more), and reset before binding the next values. Values are
// always bound, never written into the SQL text. Move-only; moving hands the statement over.
// Not thread-safe; errors are CppSQLite3Exception.
class CppSQLite3Statement {
  public:
    CppSQLite3Statement();
    CppSQLite3Statement(CppSQLite3Statement&& other) noexcept;
    // Finalizes this object's statement first (an error there propagates and nothing moves).
    CppSQLite3Statement& operator=(CppSQLite3Statement&& other);
    CppSQLite3Statement(const CppSQLite3Statement&) = delete;
    CppSQLite3Statement& operator=(const CppSQLite3Statement&) = delete;
    virtual ~CppSQLite3Statement();

    // Parameters are numbered from 1. Failures: "Error binding int64 param", respectively
    // "Error binding string param", with SQLite's result code.
    void bindInt64(int parameter, std::int64_t value);
    void bindText(int parameter, const std::string& value);

    // Runs the statement; the query stands on the first row or at the end and uses this
    // statement (it does not own it).
    CppSQLite3Query execQuery();
    // Makes the statement ready to run again; bound values stay.
    void reset();
    void finalize();

  private:
    friend class CppSQLite3DB;

    CppSQLite3Statement(sqlite3* db, std::shared_ptr<qorv::cppsqlite::detail::StatementSlot> slot);

    sqlite3_stmt* checkStatement() const;

    sqlite3* db_ = nullptr;
    std::shared_ptr<qorv::cppsqlite::detail::StatementSlot> slot_;
};
