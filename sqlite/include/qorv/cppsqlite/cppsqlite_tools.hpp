#pragma once

// Queries that must yield one value (simpleCheckedQuery) or at most one
// (simpleCheckedOptionalQuery) of the first column, converted to T: bool (only 0 or 1), unsigned
// int, int, std::int64_t or std::string. Failures are located std::runtime_errors with a stack
// trace, each text followed by the SQL:
//   "Query result unexpectedly empty: "         (simpleCheckedQuery without a row)
//   "Query result unexpectedly NULL: "          (first column NULL)
//   "Query result has wrong type: "             (the text does not convert; decided first)
//   "Query resulted in more than one result: "  (a second row)
// Database errors propagate as CppSQLite3Exception.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "qorv/cppsqlite/CppSQLite3DB.hpp"

namespace qorv::cppsqlite {

// A value bound to a "?" parameter; the n-th value goes to parameter n.
using QueryParameter = std::variant<std::int64_t, std::string>;

template <class T>
std::optional<T> simpleCheckedOptionalQuery(CppSQLite3DB& db, const std::string& sql);

template <class T>
T simpleCheckedQuery(CppSQLite3DB& db, const std::string& sql);

// The same over a prepared statement with bound parameters, so that outside text never becomes
// part of the SQL. The error texts name the SQL with its "?" placeholders.
template <class T>
std::optional<T> simpleCheckedOptionalQuery(CppSQLite3DB& db, const std::string& sql,
                                            const std::vector<QueryParameter>& parameters);

template <class T>
T simpleCheckedQuery(CppSQLite3DB& db, const std::string& sql,
                     const std::vector<QueryParameter>& parameters);

}  // namespace qorv::cppsqlite
