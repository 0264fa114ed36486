#include "CalibrationReaderSqliteImpl.hpp"

#include <stdexcept>
#include <string>

#include <boost/filesystem/operations.hpp>

#include "qorv/calibration/Clone.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTemperatureCompensation.hpp"
#include "qorv/calibration/TemperatureCompensationInfo.hpp"
#include "qorv/calibration/Transformation/MeasurementModeInfo.hpp"
#include "qorv/cppsqlite/cppsqlite_tools.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/io/calibration/CorruptDataError.hpp"
#include "qorv/io/calibration/ModelBuilders.hpp"
#include "qorv/io/calibration/MzModelType.hpp"
#include "qorv/io/ravo/CalibrationDbPath.hpp"
#include "qorv/logging/LogFormatted.hpp"
#include "qorv/logging/LogRecord.hpp"

namespace qorv::io::calibration {

namespace fs = boost::filesystem;
namespace cal = qorv::calibration;

using qorv::cppsqlite::QueryParameter;
using qorv::cppsqlite::simpleCheckedQuery;

namespace {

constexpr const char* kSchemaType = "CALIBRATION_SQLITE";
constexpr std::int32_t kMaxSchemaVersionMajor = 1;
constexpr int kCompensationMode = 3;
constexpr std::uint8_t kAcquisitionMode = 2;
// RefMzCalibration rows: Id, ModelType, T1, T2, dC1, dC2, then the coefficients.
constexpr const char* kRefMzExtraColumns = "c.T1, c.T2, c.dC1, c.dC2, ";
constexpr std::uint64_t kRefMzExtraColumnCount = 4;
constexpr int kRefMzFirstTemperatureColumn = 2;
constexpr int kRefMzFirstCoefficient = 6;
constexpr int kFirstCoefficient = 2;
constexpr int kModelTypeColumn = 1;
constexpr int kMobilityModelType = 2;

std::size_t slotOf(bool negative) {
    return negative ? 1 : 0;
}
char polarityChar(bool negative) {
    return negative ? '-' : '+';
}

MzModelType modelTypeOf(const CppSQLite3Query& row) {
    try {
        return toMzModelType(row.getIntField(kModelTypeColumn, 0));
    } catch (const std::invalid_argument& e) {
        QORV_RAISE_TRACED(CorruptDataError(e.what()));
    }
}

constexpr const char* kMissingTofConstants =
    "Missing digitizer constants, unable to load tof m/z transformators";
constexpr const char* kMissingTofQpxConstants =
    "Missing digitizer constants, unable to load tof qpx m/z transformators";

[[noreturn]] void raiseNoMzTrafo(std::int64_t id) {
    QORV_RAISE_TRACED(
        std::runtime_error("No m/z trafo for id [" + std::to_string(id) + "] available"));
}

}  // namespace

CalibrationReaderSqliteImpl::CalibrationReaderSqliteImpl(const fs::path& folder,
                                                         const CalibrationStateSelector& selector)
    : logger_(qorv::logging::Logger::getLogger("io.calibration.CalibrationReaderSqliteImpl")),
      db_(std::make_shared<CppSQLite3DB>()) {
    openDatabase(folder);
    checkSchemaType();
    chooseState(folder, selector);
    db_->execUpdate("PRAGMA busy_timeout=15000");
    readSchemaVersion();
    readStateSettings();
}

void CalibrationReaderSqliteImpl::openDatabase(const fs::path& folder) {
    boost::system::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (error || status.type() == fs::file_not_found) {
        const std::string text = "Specified analysis directory does not exist";
        QORV_LOG(logger_, ERROR) << text;
        throw std::runtime_error(text);
    }
    if (!fs::is_directory(status)) {
        const std::string text = "Specified path is not a directory";
        QORV_LOG(logger_, ERROR) << text;
        throw std::runtime_error(text);
    }
    const fs::path file = qorv::io::ravo::calibrationDbPath(folder);
    if (!fs::exists(file, error)) {
        const std::string text = file.native() + " doesn't exist";
        QORV_LOG(logger_, INFO) << text;
        throw std::runtime_error(text);
    }
    // The file belongs to the acquisition folder: read, never created or written.
    db_->open(file.string(), CppSQLite3DB::OpenMode::ReadOnly);
}

void CalibrationReaderSqliteImpl::checkSchemaType() {
    const auto type = simpleCheckedQuery<std::string>(
        *db_, "SELECT Value FROM GlobalMetadata WHERE Key='SchemaType'");
    if (type != kSchemaType) {
        const std::string text = "Schema type '" + type + "' not supported";
        QORV_LOG(logger_, ERROR) << text;
        throw std::runtime_error(text);
    }
}

void CalibrationReaderSqliteImpl::chooseState(const fs::path& folder,
                                              const CalibrationStateSelector& selector) {
    try {
        key_ = selector.getUUID(*db_);
    } catch (const std::exception& e) {
        const std::string text =
            std::string("No matching calibration state found, reason ") + e.what();
        QORV_LOG(logger_, INFO) << text;
        throw std::runtime_error(text);
    }
    if (!simpleCheckedQuery<bool>(*db_, "SELECT COUNT(*) FROM CalibrationState WHERE Key=?",
                                  {QueryParameter(key_)})) {
        const std::string text = "Requested calibration state " + key_ + " does not exist";
        QORV_LOG(logger_, INFO) << text;
        throw std::runtime_error(text);
    }
    qorv::logging::logFormatted(logger_, qorv::logging::Level::DEBUG,
                                "Using calibration state %1% for analysis %2%", key_, folder);
}

void CalibrationReaderSqliteImpl::readSchemaVersion() {
    schemaVersionMajor_ = simpleCheckedQuery<int>(
        *db_, "SELECT Value FROM GlobalMetadata WHERE Key='SchemaVersionMajor'");
    schemaVersionMinor_ = simpleCheckedQuery<int>(
        *db_, "SELECT Value FROM GlobalMetadata WHERE Key='SchemaVersionMinor'");
    if (schemaVersionMajor_ > kMaxSchemaVersionMajor) {
        QORV_RAISE_TRACED(
            std::runtime_error("calibration schema version " + std::to_string(schemaVersionMajor_) +
                               "." + std::to_string(schemaVersionMinor_) + " not supported."));
    }
}

void CalibrationReaderSqliteImpl::readStateSettings() {
    calibrationStateId_ = simpleCheckedQuery<int>(
        *db_, "SELECT Id FROM CalibrationState WHERE Key=?", {QueryParameter(key_)});
    const QueryParameter state{std::int64_t{calibrationStateId_}};

    refMzTableReader_ = std::make_unique<CalibrationTableReader>(
        *db_, "RefMzCalibration", kRefMzExtraColumnCount, kRefMzExtraColumns, calibrationStateId_);
    frameMzTableReader_ = std::make_unique<CalibrationTableReader>(*db_, "FrameMzCalibration", 0,
                                                                   "", calibrationStateId_);
    ravoTableReader_ = std::make_unique<CalibrationTableReader>(*db_, "RavoCalibration", 0, "",
                                                                calibrationStateId_);

    hasFrameCalibrators_ = simpleCheckedQuery<bool>(
        *db_, "SELECT HasFrameCalibrators FROM CalibrationState WHERE Id=?", {state});

    auto digitizer = db_->compileStatement(
        "SELECT DigitizerTimebase, DigitizerDelay FROM DigitizerConstants WHERE "
        "CalibrationState=?");
    digitizer.bindInt64(1, calibrationStateId_);
    const CppSQLite3Query row = digitizer.execQuery();
    if (!row.eof()) {
        digitizerConstants_.emplace(row.getFloatField(0, 0.0), row.getFloatField(1, 0.0));
    } else {
        QORV_LOG(logger_, INFO) << "No digitizer constants in calibration state " << key_;
    }

    // The state id is bound as the integer it is, so that it matches the INTEGER column.
    frameMappingStatement_ = db_->compileStatement(
        "SELECT FrameMzCalibrationId FROM FrameMzCalibrationMapping WHERE CalibrationState=? AND "
        "FrameId=?");
    frameMappingStatement_.bindInt64(1, calibrationStateId_);
}

std::pair<cal::ICalibrationTransformatorPtr, bool> CalibrationReaderSqliteImpl::loadFrameMzTrafo(
    std::int64_t frame) const {
    std::optional<std::int64_t> calibrationId;
    try {
        frameMappingStatement_.bindInt64(2, frame);
        const CppSQLite3Query mapping = frameMappingStatement_.execQuery();
        if (!mapping.eof()) {
            calibrationId = mapping.getInt64Field(0, 0);
        }
    } catch (...) {
        frameMappingStatement_.reset();
        throw;
    }
    frameMappingStatement_.reset();
    if (!calibrationId) {
        raiseNoMzTrafo(frame);
    }
    CppSQLite3Query row;
    if (!frameMzTableReader_->readRow(*calibrationId, row)) {
        raiseNoMzTrafo(frame);
    }
    switch (modelTypeOf(row)) {
        case MzModelType::Tof: {
            const auto [delay, timebase] = timeOfFlightConstants(kMissingTofConstants);
            return {getMzTrafoTof(row, kFirstCoefficient, delay, timebase), true};
        }
        case MzModelType::TofQpx: {
            const auto [delay, timebase] = timeOfFlightConstants(kMissingTofQpxConstants);
            return {getMzTrafoTofQpx(row, kFirstCoefficient, delay, timebase), true};
        }
        case MzModelType::Travine:
            return {getMzTrafoTravine(row, kFirstCoefficient), false};
        case MzModelType::Ftms04:
            return {getMzTrafoFtms04(row, kFirstCoefficient), false};
        case MzModelType::Ftms1356:
            return {getMzTrafoFtms1356(row, kFirstCoefficient), false};
    }
    QORV_RAISE_TRACED(std::logic_error("unhandled m/z model type"));
}

std::pair<double, double> CalibrationReaderSqliteImpl::timeOfFlightConstants(
    const char* missing) const {
    if (!digitizerConstants_) {
        QORV_RAISE_TRACED(std::runtime_error(missing));
    }
    return {digitizerConstants_->second, digitizerConstants_->first};
}

cal::ICalibrationTransformatorPtr CalibrationReaderSqliteImpl::getMzTrafo(
    std::int64_t frame) const {
    if (!hasFrameCalibrators_) {
        QORV_RAISE_TRACED(std::runtime_error("No frame m/z trafos available"));
    }
    return loadFrameMzTrafo(frame).first;
}

std::optional<ReferenceMzCalibration> CalibrationReaderSqliteImpl::loadRefMzTrafo(
    bool negative) const {
    const std::string column =
        negative ? "NegativeReferenceCalibratorId" : "PositiveReferenceCalibratorId";
    auto statement =
        db_->compileStatement("SELECT " + column + " FROM CalibrationState WHERE Id=?");
    statement.bindInt64(1, calibrationStateId_);
    std::int64_t referenceId = 0;
    {
        const CppSQLite3Query state = statement.execQuery();
        if (state.eof() || state.fieldIsNull(0)) {
            return std::nullopt;
        }
        referenceId = state.getInt64Field(0, 0);
    }
    CppSQLite3Query row;
    if (!refMzTableReader_->readRow(referenceId, row)) {
        raiseNoMzTrafo(referenceId);
    }
    details::MzCalibTemperatureInfo temperatures;
    cal::ICalibrationTransformatorPtr transformator;
    const MzModelType model = modelTypeOf(row);
    switch (model) {
        case MzModelType::Tof:
        case MzModelType::TofQpx: {
            const auto [delay, timebase] = timeOfFlightConstants(kMissingTofConstants);
            transformator = model == MzModelType::Tof
                                ? getMzTrafoTof(row, kRefMzFirstCoefficient, delay, timebase)
                                : getMzTrafoTofQpx(row, kRefMzFirstCoefficient, delay, timebase);
            const int t = kRefMzFirstTemperatureColumn;
            temperatures = {row.getFloatField(t, 0.0), row.getFloatField(t + 1, 0.0),
                            row.getFloatField(t + 2, 0.0), row.getFloatField(t + 3, 0.0)};
            cal::TemperatureCompensationInfo info;
            info.temperatures = {temperatures.T1, temperatures.T2};
            info.correctionFactors = {temperatures.dC1, temperatures.dC2};
            info.mode = kCompensationMode;
            transformator = cal::addTemperatureCompensationInfo(transformator, info);
            break;
        }
        case MzModelType::Travine:
            transformator = getMzTrafoTravine(row, kRefMzFirstCoefficient);
            break;
        case MzModelType::Ftms04:
            QORV_RAISE_TRACED(std::runtime_error("FTMS04 as reference trafo is not supported."));
        case MzModelType::Ftms1356:
            QORV_RAISE_TRACED(std::runtime_error("FTMS1356 as reference trafo is not supported."));
    }
    transformator->SetMeasurementModeInfo(
        cal::Transformation::createMeasurementModeInfo(kAcquisitionMode, negative ? 1 : 0, 0, 0));
    return ReferenceMzCalibration(transformator, temperatures);
}

const ReferenceMzCalibration& CalibrationReaderSqliteImpl::getRefMzTrafo(bool negative) const {
    ReferenceSlot& slot = refCache_[slotOf(negative)];
    if (!slot.loaded.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> lock(slot.mutex);
        if (!slot.loaded.load(std::memory_order_relaxed)) {
            slot.calibration = loadRefMzTrafo(negative);
            slot.loaded.store(true, std::memory_order_release);
        }
    }
    if (!slot.calibration) {
        QORV_RAISE_TRACED(
            std::runtime_error(std::string("no reference calibration available for ") +
                               (negative ? "negative" : "positive") + " polarity"));
    }
    return *slot.calibration;
}

cal::ICalibrationTransformatorPtr CalibrationReaderSqliteImpl::getMzTrafoWithTemperatures(
    std::int64_t frame, bool negative, double t1, double t2, bool compensate) const {
    if (!hasFrameCalibrators_) {
        return compensatedReference(negative, t1, t2);
    }
    auto [transformator, isTof] = loadFrameMzTrafo(frame);
    if (compensate && isTof) {
        // Records the frame's temperatures; without correction factors the masses stay.
        cal::TemperatureCompensationInfo info;
        info.temperatures = {t1, t2};
        info.mode = kCompensationMode;
        transformator = cal::addTemperatureCompensationInfo(transformator, info);
    }
    return transformator;
}

// A copy of the cached reference, so that no frame's compensation reaches the next frame.
cal::ICalibrationTransformatorPtr CalibrationReaderSqliteImpl::compensatedReference(
    bool negative, double t1, double t2) const {
    const auto& [reference, temperatures] = getRefMzTrafo(negative);
    cal::ICalibrationTransformatorPtr copy(cal::clone<cal::ICalibrationTransformator>(*reference));
    if (temperatures.dC1 != 0.0 || temperatures.dC2 != 0.0) {
        cal::performTemperatureCompensation(copy, {t1, t2});
        return copy;
    }
    QORV_LOG(logger_, DEBUG) << "Not performing temperature compensation, as coefficients are 0.0";
    const auto constants =
        boost::dynamic_pointer_cast<cal::ICalibrationConstantsFunctionalTemperatureCompensation>(
            copy->GetFunctionalConstants());
    if (constants) {
        constants->SetTemperatures({t1, t2});
        constants->SetCompensationMode(kCompensationMode);
        copy->SetFunctionalConstants(constants);
    }
    return copy;
}

std::unique_ptr<cal::ravo::ITransformator> CalibrationReaderSqliteImpl::getMobTrafo(
    std::int64_t frame) const {
    std::int64_t id = 0;
    try {
        id = simpleCheckedQuery<std::int64_t>(
            *db_,
            "SELECT RavoCalibrationId FROM RavoCalibrationMapping WHERE CalibrationState=? AND "
            "FrameId=?",
            {QueryParameter(std::int64_t{calibrationStateId_}), QueryParameter(frame)});
    } catch (const std::exception&) {
        const std::string text =
            "Missing RavoCalibrator mapping for Frame [" + std::to_string(frame) + "]";
        QORV_LOG(logger_, ERROR) << text;
        QORV_RAISE_TRACED(std::runtime_error(text));
    }
    CppSQLite3Query row;
    if (!ravoTableReader_->readRow(id, row)) {
        QORV_RAISE_TRACED(
            std::runtime_error("No mobility trafo for id [" + std::to_string(id) + "] available"));
    }
    const int model = row.getIntField(kModelTypeColumn, 0);
    if (model != kMobilityModelType) {
        QORV_RAISE_TRACED(
            CorruptDataError("Unknown RAVO calibration model " + std::to_string(model)));
    }
    return getMobTrafoLvrT4T3(row, kFirstCoefficient);
}

template <class Read>
auto CalibrationReaderSqliteImpl::readCalibrationInfo(bool negative, const std::string& key,
                                                      Read read) const
    -> std::optional<decltype(read(std::declval<const CppSQLite3Query&>()))> {
    try {
        auto statement = db_->compileStatement(
            "SELECT Value FROM CalibrationInfo WHERE CalibrationState=? AND KeyPolarity=? AND "
            "KeyName=?");
        statement.bindInt64(1, calibrationStateId_);
        statement.bindText(2, std::string(1, polarityChar(negative)));
        statement.bindText(3, key);
        const CppSQLite3Query value = statement.execQuery();
        if (value.eof() || value.fieldIsNull(0)) {
            return std::nullopt;
        }
        return read(value);
    } catch (const CppSQLite3Exception& e) {
        QORV_RAISE_TRACED(CorruptDataError("SQLite error retrieving calibration info " + key +
                                           " / " + std::string(1, polarityChar(negative)) + ": " +
                                           e.what()));
    }
}

std::optional<std::vector<std::uint8_t>> CalibrationReaderSqliteImpl::getCalibrationInfoBlob(
    bool negative, const std::string& key) const {
    return readCalibrationInfo(negative, key, [](const CppSQLite3Query& value) {
        int length = 0;
        const unsigned char* bytes = value.getBlobField("Value", length);
        return std::vector<std::uint8_t>(bytes, bytes + length);
    });
}

std::optional<std::string> CalibrationReaderSqliteImpl::getCalibrationInfoString(
    bool negative, const std::string& key) const {
    return readCalibrationInfo(
        negative, key, [](const CppSQLite3Query& value) { return value.getStringField(0, ""); });
}

}  // namespace qorv::io::calibration
