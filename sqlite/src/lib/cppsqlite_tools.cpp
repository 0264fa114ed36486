/*
 * Runs SQL that should give a single value and converts its first column to the requested type.
 * The optional forms return nothing for an empty result, and the plain forms build on them and
 * raise an error instead. Forms with parameters compile and bind a statement first, then go
 * through the same checks.
 */
#include "qorv/cppsqlite/cppsqlite_tools.hpp"

#include <stdexcept>

#include <boost/lexical_cast.hpp>

#include "qorv/diag/Raise.hpp"

namespace qorv::cppsqlite {
namespace {

// The checks shared by every form; raised from here, so the trace and the signature name T.
template <class T>
std::optional<T> checkedValue(CppSQLite3Query& query, const std::string& sql) {
    // The order of the checks decides the error: a NULL or unconvertible first row is reported
    // even when more rows follow.
    if (query.eof()) {
        return std::nullopt;
    }
    if (query.fieldIsNull(0)) {
        QORV_RAISE_TRACED(std::runtime_error("Query result unexpectedly NULL: " + sql));
    }
    T value{};
    // Conversion works on SQLite's text and must use all of it: "15000.0" or " 1" is no int, and
    // "2" is no bool.
    if (!boost::conversion::try_lexical_convert(query.fieldValue(0), value)) {
        QORV_RAISE_TRACED(std::runtime_error("Query result has wrong type: " + sql));
    }
    // Step only after converting, since the step invalidates the text from fieldValue().
    query.nextRow();
    if (!query.eof()) {
        QORV_RAISE_TRACED(std::runtime_error("Query resulted in more than one result: " + sql));
    }
    return value;
}

template <class T>
T requireValue(std::optional<T> value, const std::string& sql) {
    if (!value) {
        QORV_RAISE_TRACED(std::runtime_error("Query result unexpectedly empty: " + sql));
    }
    return std::move(*value);
}

// Extra values make the bind call throw; placeholders without a value stay NULL.
void bind(CppSQLite3Statement& statement, const std::vector<QueryParameter>& parameters) {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // SQLite numbers parameters from 1, so parameters[0] goes to index 1.
        const int index = static_cast<int>(i) + 1;
        if (const auto* number = std::get_if<std::int64_t>(&parameters[i])) {
            statement.bindInt64(index, *number);
        } else {
            // std::get throws if the variant holds neither type, so a further alternative would
            // need its own branch.
            statement.bindText(index, std::get<std::string>(parameters[i]));
        }
    }
}

}  // namespace

template <class T>
std::optional<T> simpleCheckedOptionalQuery(CppSQLite3DB& db, const std::string& sql) {
    CppSQLite3Query query = db.execQuery(sql);
    return checkedValue<T>(query, sql);
}

template <class T>
T simpleCheckedQuery(CppSQLite3DB& db, const std::string& sql) {
    return requireValue(simpleCheckedOptionalQuery<T>(db, sql), sql);
}

template <class T>
std::optional<T> simpleCheckedOptionalQuery(CppSQLite3DB& db, const std::string& sql,
                                            const std::vector<QueryParameter>& parameters) {
    // The query does not own this statement. Declared first, the statement is destroyed last and
    // stays usable throughout the checks.
    CppSQLite3Statement statement = db.compileStatement(sql);
    bind(statement, parameters);
    CppSQLite3Query query = statement.execQuery();
    return checkedValue<T>(query, sql);
}

template <class T>
T simpleCheckedQuery(CppSQLite3DB& db, const std::string& sql,
                     const std::vector<QueryParameter>& parameters) {
    return requireValue(simpleCheckedOptionalQuery<T>(db, sql, parameters), sql);
}

// The templates are defined in this source file, so other sources can link only to the types
// instantiated here. A new T needs a line below.
#define QORV_CHECKED_QUERY_INSTANCES(T)                                                          \
    template std::optional<T> simpleCheckedOptionalQuery<T>(CppSQLite3DB&, const std::string&);  \
    template T simpleCheckedQuery<T>(CppSQLite3DB&, const std::string&);                         \
    template std::optional<T> simpleCheckedOptionalQuery<T>(CppSQLite3DB&, const std::string&,   \
                                                            const std::vector<QueryParameter>&); \
    template T simpleCheckedQuery<T>(CppSQLite3DB&, const std::string&,                          \
                                     const std::vector<QueryParameter>&);

QORV_CHECKED_QUERY_INSTANCES(bool)
QORV_CHECKED_QUERY_INSTANCES(unsigned int)
QORV_CHECKED_QUERY_INSTANCES(int)
QORV_CHECKED_QUERY_INSTANCES(std::int64_t)
QORV_CHECKED_QUERY_INSTANCES(std::string)

#undef QORV_CHECKED_QUERY_INSTANCES

}  // namespace qorv::cppsqlite
