#pragma once

#include <memory>
#include <optional>
#include <string>

class CppSQLite3DB;

namespace qorv::io::ravo {

// An opened acquisition: its metadata database, global metadata and calibration state.
// Implemented by OvdReader (frame acquisitions) and OvsReader (spectrum acquisitions). A reader
// is used by one thread at a time; errors are exceptions derived from std::exception.
class ISqliteReader {
  public:
    virtual ~ISqliteReader() = default;

    // The connection to the metadata database, shared with the caller.
    virtual std::shared_ptr<CppSQLite3DB> getDb() const = 0;

    // True when calibrations come from a recalibration state of "calibration.sqlite".
    virtual bool hasRecalibratedState() const = 0;

    // The GlobalMetadata value of `key` as text; empty for no row or NULL. A database error
    // becomes CorruptDataError "SQLite error retrieving global metadatum <key>: <message>".
    std::optional<std::string> getGlobalMetadatum(const std::string& key) const;
    // As getGlobalMetadatum; empty is CorruptDataError "Global metadatum <key> not set but
    // required.".
    std::string getGlobalMetadatumRequiredString(const std::string& key) const;
};

// The required value converted by lexical conversion (optional sign, decimal digits, nothing
// else); failure is CorruptDataError "Global metadatum <key> not interpretable as desired type.".
// Instantiated for int and unsigned int (a leading "-" negates modulo 2^32).
template <class T>
T getGlobalMetadatumRequired(const ISqliteReader& reader, const std::string& key);

// "SELECT Value FROM GlobalMetadata WHERE Key='<key>'" with quotes in the key doubled.
std::string globalMetadatumQuery(const std::string& key);

}  // namespace qorv::io::ravo
