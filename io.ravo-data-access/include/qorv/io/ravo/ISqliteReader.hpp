#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qorv/calibration/Fwd.hpp"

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

    // Calibrations. Without a recalibration state every answer comes from the acquisition's own
    // tables (the calibration of the frame's MzCalibration row, compensated for the frame's
    // temperatures); the m/z calibration of a frame or spectrum is then empty when its
    // MzCalibration row is missing. `fromReference` matters only with a recalibration state: a
    // state with per-frame calibrators gives the frame's own calibration, which with true
    // carries the frame's temperatures (a time-of-flight one; the masses stay); a state without
    // them gives its reference calibration of the frame's polarity compensated for the frame's
    // temperatures either way.
    virtual qorv::calibration::ICalibrationTransformatorPtr getMzTrafo(
        std::int64_t frame, bool fromReference) const = 0;
    // The calibration of the acquisition's own tables, also with a recalibration state.
    virtual qorv::calibration::ICalibrationTransformatorPtr getInstrumentMzTrafo(
        std::int64_t frame) const = 0;
    // The uncompensated reference calibration of a polarity.
    virtual qorv::calibration::ICalibrationTransformatorPtr getReferenceMzTrafo(
        bool negative) const = 0;
    // A CalibrationInfo value of the polarity; none when not stored or NULL.
    virtual std::optional<std::string> getCalibrationInfoString(bool negative,
                                                                const std::string& key) const = 0;
    virtual std::optional<std::vector<std::uint8_t>> getCalibrationInfoBlob(
        bool negative, const std::string& key) const = 0;
    // The key of the recalibration state in use; empty without one.
    virtual std::string getCalibrationStateUUID() const = 0;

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
