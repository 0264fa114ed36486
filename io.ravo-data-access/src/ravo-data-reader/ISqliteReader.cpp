/*
 * Looks up GlobalMetadata values by key in three layers: an optional string, a required string
 * built on it, and a required number parsed from that. Each layer reports its own kind of failure
 * as CorruptDataError: a database error, an absent value, or text that does not convert.
 */
#include "qorv/io/ravo/ISqliteReader.hpp"

#include <boost/lexical_cast.hpp>

#include "qorv/cppsqlite/CppSQLite3DB.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/io/calibration/CorruptDataError.hpp"

namespace qorv::io::ravo {

using qorv::io::calibration::CorruptDataError;

std::string globalMetadatumQuery(const std::string& key) {
    std::string quoted;
    quoted.reserve(key.size());
    // A single quote inside an SQL literal is written twice, so the key a'b becomes 'a''b'; left
    // single, it would end the literal early.
    for (const char c : key) {
        quoted += c;
        if (c == '\'') {
            quoted += '\'';
        }
    }
    return "SELECT Value FROM GlobalMetadata WHERE Key='" + quoted + "'";
}

std::optional<std::string> ISqliteReader::getGlobalMetadatum(const std::string& key) const {
    try {
        const auto db = getDb();
        CppSQLite3Query query = db->execQuery(globalMetadatumQuery(key));
        // A missing row and a NULL value both count as not set; eof is tested first because
        // without a row there is no field to look at.
        if (query.eof() || query.fieldIsNull(0)) {
            return std::nullopt;
        }
        return query.getStringField(0);
    } catch (const CppSQLite3Exception& e) {
        QORV_RAISE_TRACED(
            CorruptDataError("SQLite error retrieving global metadatum " + key + ": " + e.what()));
    }
}

std::string ISqliteReader::getGlobalMetadatumRequiredString(const std::string& key) const {
    auto value = getGlobalMetadatum(key);
    if (!value) {
        QORV_RAISE_TRACED(CorruptDataError("Global metadatum " + key + " not set but required."));
    }
    return std::move(*value);
}

template <class T>
T getGlobalMetadatumRequired(const ISqliteReader& reader, const std::string& key) {
    const std::string text = reader.getGlobalMetadatumRequiredString(key);
    T value{};
    // The whole text must convert: "12.5" read as int is an error, not 12.
    if (!boost::conversion::try_lexical_convert(text, value)) {
        QORV_RAISE_TRACED(
            CorruptDataError("Global metadatum " + key + " not interpretable as desired type."));
    }
    return value;
}

// The template's body is visible only in this source file, so a further result type needs its own
// instantiation here.
template int getGlobalMetadatumRequired<int>(const ISqliteReader&, const std::string&);
template unsigned int getGlobalMetadatumRequired<unsigned int>(const ISqliteReader&,
                                                               const std::string&);

}  // namespace qorv::io::ravo
