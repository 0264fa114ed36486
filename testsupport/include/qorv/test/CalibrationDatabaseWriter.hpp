#pragma once

// Writes "calibration.sqlite", the recalibration database beside an acquisition, with the states
// a test needs: GlobalMetadata, CalibrationState, the frame and mobility mapping tables,
// DigitizerConstants, RefMzCalibration, FrameMzCalibration, RavoCalibration and CalibrationInfo.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "qorv/test/AcquisitionWriter.hpp"

namespace qorv::test {

// A row of FrameMzCalibration or RavoCalibration: coefficient i goes to column C<i>; NULL where
// the optional is empty.
struct CalibrationRow {
    std::int64_t id = 1;
    std::optional<std::int64_t> modelType = 1;
    std::vector<std::optional<double>> coefficients;
};

// A row of RefMzCalibration: the temperatures and correction factors it was made with, then its
// coefficients.
struct ReferenceCalibrationRow {
    std::int64_t id = 1;
    std::optional<std::int64_t> modelType = 1;
    std::optional<double> t1 = 25.0;
    std::optional<double> t2 = 25.0;
    std::optional<double> dC1 = 0.0;
    std::optional<double> dC2 = 0.0;
    std::vector<std::optional<double>> coefficients;
};

struct CalibrationInfoItem {
    char polarity = '+';
    std::string name;
    // NULL, text or blob.
    std::variant<std::monostate, std::string, std::vector<std::uint8_t>> value;
};

struct DigitizerConstants {
    double timebase = 0.2;
    double delay = 24864.0;
};

// One CalibrationState row with everything that refers to it.
struct TestCalibrationState {
    std::int64_t id = 1;
    std::string key;
    std::string source = "test";
    bool hasFrameCalibrators = false;
    std::optional<std::int64_t> positiveReferenceId;
    std::optional<std::int64_t> negativeReferenceId;
    std::optional<DigitizerConstants> digitizer = DigitizerConstants{};
    std::vector<ReferenceCalibrationRow> referenceCalibrations;
    std::vector<CalibrationRow> frameCalibrations;
    std::vector<CalibrationRow> mobilityCalibrations;
    // Frame id to the id of its FrameMzCalibration row, respectively its RavoCalibration row.
    std::vector<std::pair<std::int64_t, std::int64_t>> frameMappings;
    std::vector<std::pair<std::int64_t, std::int64_t>> mobilityMappings;
    std::vector<CalibrationInfoItem> info;

    // Maps frames 1 to `frames` to one calibration row.
    void mapFrames(std::int64_t frames, std::int64_t frameCalibrationId);
    void mapMobility(std::int64_t frames, std::int64_t mobilityCalibrationId);
};

struct CalibrationDatabase {
    Metadata globalMetadata = {{"SchemaType", "CALIBRATION_SQLITE"},
                               {"SchemaVersionMajor", "1"},
                               {"SchemaVersionMinor", "0"}};
    std::vector<TestCalibrationState> states;
    // Coefficient columns C0.. of the three calibration tables: at least this many, more when a
    // row has more coefficients.
    std::size_t coefficientColumns = 10;
    // Tables left out of the database (for refusals of incomplete databases).
    std::set<std::string> omittedTables;
};

// The "calibration.sqlite" of `folder`; the file is replaced.
boost::filesystem::path calibrationDatabasePath(const boost::filesystem::path& folder);
void writeCalibrationDatabase(const boost::filesystem::path& folder, const CalibrationDatabase& db);

// Coefficients of a TOF1 row (C0 to C4, C2 to C4 zero) and of a linear voltage ramp row (ramp
// 213 V to 75 V over 917 scans, 1/K0 = 1 / (c1 / V) between 50 V and 250 V); tests tell
// calibrations apart by c1.
std::vector<std::optional<double>> tofCoefficients(double c0 = 313.5, double c1 = 157000.0);
std::vector<std::optional<double>> mobilityCoefficients(double c1 = 100.0);

}  // namespace qorv::test
