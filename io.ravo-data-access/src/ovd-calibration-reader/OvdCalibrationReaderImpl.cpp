/*
 * Turns calibration rows of a SQLite database into transformators: a frame's row in Frames names a
 * calibration id, a CalibrationTableReader looks up the row of that id, and its model number
 * decides which builder reads the coefficients. The m/z path then attaches temperature data and
 * ends in one of three ways, depending on whether compensation was asked for and whether the
 * correction factors are zero. A reference calibration takes the same path through a frame of the
 * wanted polarity. A calibration id without a row gives an empty pointer, whereas an absent frame
 * or an unknown model raises.
 */
#include "OvdCalibrationReaderImpl.hpp"

#include <stdexcept>
#include <string>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsFunctionalTemperatureCompensation.hpp"
#include "qorv/calibration/TemperatureCompensationInfo.hpp"
#include "qorv/calibration/Transformation/MeasurementModeInfo.hpp"
#include "qorv/cppsqlite/cppsqlite_tools.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/io/calibration/CorruptDataError.hpp"
#include "qorv/io/calibration/ModelBuilders.hpp"
#include "qorv/logging/LogRecord.hpp"

namespace qorv::io::ravo_calibration {

namespace calibration = qorv::calibration;
using qorv::io::calibration::CalibrationTableReader;
using qorv::io::calibration::CorruptDataError;

namespace {

// MzCalibration rows: Id, ModelType, then these six columns, then C0, C1, ...
constexpr const char* kMzExtraColumns =
    "c.DigitizerTimebase, c.DigitizerDelay, c.T1, c.T2, c.dC1, c.dC2, ";
// Must equal the number of columns named in kMzExtraColumns. Id and ModelType come before them, so
// the coefficients start at 2 + 6 = 8, which is kFirstMzCoefficient.
constexpr std::uint64_t kMzExtraColumnCount = 6;
// Zero-based positions in the selected row, Id being 0. Fields are read by number, so the order
// here must follow kMzExtraColumns; a mismatch would read a wrong column without an error.
enum MzColumn : int {
    kModelType = 1,
    kTimebase = 2,
    kDelay = 3,
    kRowT1 = 4,
    kRowT2 = 5,
    kDC1 = 6,
    kDC2 = 7,
    kFirstMzCoefficient = 8,
};
// The mobility table is read without extra columns, so its coefficients follow Id and ModelType
// directly.
constexpr int kFirstMobilityCoefficient = 2;

// ModelType values. The two 2s do not clash: one is compared with rows of MzCalibration, the other
// with rows of RavoCalibration.
constexpr std::int64_t kTofModel = 1;
constexpr std::int64_t kTofQpxModel = 2;
constexpr std::int64_t kLinearVoltageRampModel = 2;

constexpr int kCompensationMode = 3;
constexpr std::uint8_t kAcquisitionMode = 2;
constexpr std::uint8_t kPositivePolarity = 0;
constexpr std::uint8_t kNegativePolarity = 1;

char polarityCharacter(bool negative) {
    return negative ? '-' : '+';
}

// A NULL ModelType reads as 0, which no case accepts, so it raises instead of passing for a known
// model. The builders take the delay before the timebase, the reverse of the column order.
calibration::ICalibrationTransformatorPtr buildMzTrafo(CppSQLite3Query& row) {
    const std::int64_t model = row.getInt64Field(kModelType, 0);
    const double timebase = row.getFloatField(kTimebase, 0.0);
    const double delay = row.getFloatField(kDelay, 0.0);
    switch (model) {
        case kTofModel:
            return qorv::io::calibration::getMzTrafoTof(row, kFirstMzCoefficient, delay, timebase);
        case kTofQpxModel:
            return qorv::io::calibration::getMzTrafoTofQpx(row, kFirstMzCoefficient, delay,
                                                           timebase);
        default:
            QORV_RAISE_TRACED(
                CorruptDataError("Unknown m/z calibration model " + std::to_string(model)));
    }
}

// Records the frame's temperatures in the calibration's temperature-compensated constants
// without changing its mass scale.
void recordTemperatures(calibration::ICalibrationTransformator& transformator,
                        const std::vector<double>& temperatures) {
    // The cast gives null for constants of another kind, so addTemperatureCompensationInfo has to
    // come first, as in getMzTrafo. Failing here is a mistake in the calling code, not in the
    // data, hence logic_error.
    const auto constants = boost::dynamic_pointer_cast<
        calibration::ICalibrationConstantsFunctionalTemperatureCompensation>(
        transformator.GetFunctionalConstants());
    if (!constants) {
        QORV_RAISE_TRACED(
            std::logic_error("calibration without temperature-compensation constants"));
    }
    constants->SetTemperatures(temperatures);
    constants->SetCompensationMode(kCompensationMode);
    transformator.SetFunctionalConstants(constants);
}

}  // namespace

// The m/z table reader is built from *database_, so the pointer must not be null and must be
// initialised first. Without frameAcquisition the mobility reader stays null, which getMobTrafo
// takes as "not supported".
OvdCalibrationReaderImpl::OvdCalibrationReaderImpl(std::shared_ptr<CppSQLite3DB> database,
                                                   bool frameAcquisition)
    : logger_(
          qorv::logging::Logger::getLogger("qorv.io.ravo_calibration.OvdCalibrationReaderImpl")),
      database_(std::move(database)),
      mzTableReader_(*database_, "MzCalibration", kMzExtraColumnCount, kMzExtraColumns) {
    if (frameAcquisition) {
        mobTableReader_ =
            std::make_unique<CalibrationTableReader>(*database_, "RavoCalibration", 0, "");
    }
}

calibration::ICalibrationTransformatorPtr OvdCalibrationReaderImpl::getMzTrafo(
    std::int64_t frame, bool compensate) const {
    CppSQLite3Query frameRow = database_->execQuery(
        "SELECT MzCalibration, Polarity, T1, T2 FROM Frames WHERE Id=" + std::to_string(frame));
    if (frameRow.eof()) {
        const std::string text = "Frame " + std::to_string(frame) +
                                 " does not exists or is missing MzCalibration/Polarity";
        QORV_LOG(logger_, ERROR) << text;
        QORV_RAISE_TRACED(std::runtime_error(text));
    }
    // A NULL calibration id reads as 0 and is looked up like another id; a NULL polarity reads as
    // empty text and is refused by the check below.
    const std::int64_t calibrationId = frameRow.getInt64Field(0, 0);
    const std::string polarity = frameRow.getStringField(1, "");
    const std::vector<double> frameTemperatures{frameRow.getFloatField(2, 0.0),
                                                frameRow.getFloatField(3, 0.0)};
    if (polarity != "+" && polarity != "-") {
        QORV_RAISE_TRACED(std::runtime_error("Polarity has wrong format in OVD."));
    }
    const bool negative = polarity == "-";

    CppSQLite3Query row;
    if (!mzTableReader_.readRow(calibrationId, row)) {
        return {};
    }
    const double dC1 = row.getFloatField(kDC1, 0.0);
    const double dC2 = row.getFloatField(kDC2, 0.0);
    // These temperatures and factors belong to the calibration row; the frame's own T1 and T2 come
    // in only after the compensate check.
    calibration::TemperatureCompensationInfo info;
    info.temperatures = {row.getFloatField(kRowT1, 0.0), row.getFloatField(kRowT2, 0.0)};
    info.correctionFactors = {dC1, dC2};
    info.mode = kCompensationMode;
    calibration::ICalibrationTransformatorPtr transformator =
        calibration::addTemperatureCompensationInfo(buildMzTrafo(row), info);

    // Without compensation the frame's temperatures go unused. This is the only branch that sets
    // the measurement mode info.
    if (!compensate) {
        transformator->SetMeasurementModeInfo(
            calibration::Transformation::createMeasurementModeInfo(
                kAcquisitionMode, negative ? kNegativePolarity : kPositivePolarity, 0, 0));
        return transformator;
    }
    // NULL factors read as 0.0 and so land here too. Both must be zero: 0.0 and 0.5 still go on to
    // the compensation below.
    if (dC1 == 0.0 && dC2 == 0.0) {
        QORV_LOG(logger_, TRACE)
            << "Not performing temperature compensation, as coefficients are 0.0";
        recordTemperatures(*transformator, frameTemperatures);
        return transformator;
    }
    calibration::performTemperatureCompensation(transformator, frameTemperatures);
    return transformator;
}

// The id found is a frame's, not a calibration's, so it can go straight to getMzTrafo.
// Compensation is off because the frame merely stands for its polarity, and its temperatures
// should not shape the reference.
calibration::ICalibrationTransformatorPtr OvdCalibrationReaderImpl::getReferenceMzTrafo(
    bool negative) const {
    const std::optional<std::int64_t> frame = readRefMzTrafoId(*database_, negative);
    if (!frame) {
        QORV_RAISE_TRACED(
            std::runtime_error("No m/z calibration available for specified polarity."));
    }
    return getMzTrafo(*frame, false);
}

calibration::ravo::ITransformatorPtr OvdCalibrationReaderImpl::getMobTrafo(
    std::int64_t frame) const {
    if (!mobTableReader_) {
        QORV_RAISE_TRACED(std::runtime_error("Mobility calibration is not supported."));
    }
    return readMobilityTrafo(getMobCalibId(frame, *database_, logger_), *mobTableReader_);
}

// Gives nullopt both for a missing key and for a NULL value. `extract` runs while the statement is
// still alive and must return a value that owns its data. It also runs inside the try, so a SQLite
// error while reading the field becomes CorruptDataError as well.
template <class T, class Extract>
std::optional<T> OvdCalibrationReaderImpl::readCalibrationInfo(bool negative,
                                                               const std::string& key,
                                                               Extract extract) const {
    const char polarity = polarityCharacter(negative);
    try {
        // The key comes from the caller: bound, never part of the SQL.
        CppSQLite3Statement statement = database_->compileStatement(
            std::string("SELECT Value FROM CalibrationInfo WHERE KeyPolarity='") + polarity +
            "' AND KeyName=?");
        statement.bindText(1, key);
        CppSQLite3Query value = statement.execQuery();
        if (value.eof() || value.fieldIsNull(0)) {
            return std::nullopt;
        }
        return extract(value);
    } catch (const CppSQLite3Exception& e) {
        QORV_RAISE_TRACED(CorruptDataError("SQLite error retrieving calibration info " + key +
                                           " / " + std::string(1, polarity) + ": " + e.what()));
    }
}

std::optional<std::vector<std::uint8_t>> OvdCalibrationReaderImpl::getCalibrationInfoBlob(
    bool negative, const std::string& key) const {
    return readCalibrationInfo<std::vector<std::uint8_t>>(
        negative, key, [](const CppSQLite3Query& value) {
            // The bytes are copied because they belong to the query, which ends with
            // readCalibrationInfo. An empty blob gives an empty vector, distinct from nullopt.
            int length = 0;
            const unsigned char* bytes = value.getBlobField("Value", length);
            return std::vector<std::uint8_t>(bytes, bytes + length);
        });
}

std::optional<std::string> OvdCalibrationReaderImpl::getCalibrationInfoString(
    bool negative, const std::string& key) const {
    return readCalibrationInfo<std::string>(
        negative, key, [](const CppSQLite3Query& value) { return value.getStringField(0); });
}

// Whatever standard exception the query throws, the caller gets one runtime_error naming the
// frame, logged beforehand.
std::int64_t getMobCalibId(std::int64_t frame, CppSQLite3DB& database,
                           const qorv::logging::Logger& logger) {
    try {
        return qorv::cppsqlite::simpleCheckedQuery<std::int64_t>(
            database, "SELECT RavoCalibration FROM Frames WHERE Id=" + std::to_string(frame));
    } catch (const std::exception&) {
        const std::string text =
            "Frame [" + std::to_string(frame) + "] does not exist or is missing RavoCalibration";
        QORV_LOG(logger, ERROR) << text;
        QORV_RAISE_TRACED(std::runtime_error(text));
    }
}

calibration::ravo::ITransformatorPtr readMobilityTrafo(std::int64_t id,
                                                       const CalibrationTableReader& reader) {
    CppSQLite3Query row;
    if (!reader.readRow(id, row)) {
        return {};
    }
    const std::int64_t model = row.getInt64Field(kModelType, 0);
    if (model != kLinearVoltageRampModel) {
        QORV_RAISE_TRACED(
            CorruptDataError("Unknown RAVO calibration model " + std::to_string(model)));
    }
    return qorv::io::calibration::getMobTrafoLvrT4T3(row, kFirstMobilityCoefficient);
}

// Counts distinct calibrations, not frames: ids 4, 4, 4 give 1 and are accepted, while 4, 4, 7
// give 2 and raise, as neither could be preferred. No calibration at all is nullopt, which
// getReferenceMzTrafo turns into an error.
std::optional<std::int64_t> readRefMzTrafoId(CppSQLite3DB& database, bool negative) {
    const char polarity = polarityCharacter(negative);
    const std::optional<int> count = qorv::cppsqlite::simpleCheckedOptionalQuery<int>(
        database,
        std::string("SELECT COUNT(DISTINCT MzCalibration) FROM frames WHERE Polarity = '") +
            polarity + "'");
    if (!count || *count == 0) {
        return std::nullopt;
    }
    if (*count > 1) {
        QORV_RAISE_TRACED(std::runtime_error(
            "Multiple m/z calibrations available for specified polarity, no reference "
            "calibrator available."));
    }
    // The order makes the choice repeatable; without it SQLite could return any matching frame.
    CppSQLite3Query first =
        database.execQuery(std::string("SELECT Id FROM Frames WHERE Polarity = '") + polarity +
                           "' ORDER BY ROWID LIMIT 1");
    if (first.eof()) {
        return std::nullopt;
    }
    return first.getInt64Field(0, 0);
}

}  // namespace qorv::io::ravo_calibration
