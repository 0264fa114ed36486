#include "qorv/io/calibration/CalibrationStateSelector.hpp"

#include <stdexcept>
#include <utility>
#include <vector>

#include "qorv/cppsqlite/CppSQLite3DB.hpp"
#include "qorv/cppsqlite/cppsqlite_tools.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::io::calibration {

using qorv::cppsqlite::QueryParameter;
using qorv::cppsqlite::simpleCheckedQuery;

namespace {

// A printf-style "%<width>s" field: the text, right-aligned in at least `width` characters.
std::string field(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string orderWord(bool latest) {
    return latest ? "DESC" : "ASC";
}

}  // namespace

CalibrationStateSelector::CalibrationStateSelector(std::optional<std::string> uuid, bool latest,
                                                   std::optional<std::string> source,
                                                   bool skipCompletenessCheck)
    : uuid_(std::move(uuid)),
      latest_(latest),
      source_(std::move(source)),
      skipCompletenessCheck_(skipCompletenessCheck) {}

bool CalibrationStateSelector::needsAnalysisInfo() const {
    return !uuid_ && !skipCompletenessCheck_;
}

void CalibrationStateSelector::setAnalysisInfo(std::int64_t frameCount, bool positivePresent,
                                               bool negativePresent, bool frameAcquisition) {
    frameCount_ = frameCount;
    positivePresent_ = positivePresent;
    negativePresent_ = negativePresent;
    frameAcquisition_ = frameAcquisition;
}

CalibrationStateSelector::Description CalibrationStateSelector::describe() const {
    if (uuid_) {
        return {Mode::StateByKey, uuid_, std::nullopt};
    }
    Mode mode = Mode::FirstState;
    if (latest_) {
        mode = skipCompletenessCheck_ ? Mode::LatestState : Mode::LatestCompleteState;
    }
    return {mode, std::nullopt, source_};
}

std::string CalibrationStateSelector::getUUID(CppSQLite3DB& db) const {
    if (uuid_) {
        return getUUIDByKey(db, *uuid_);
    }
    if (skipCompletenessCheck_) {
        return getUUIDWithoutCompletenessCheck(db);
    }
    return getUUIDOfCompleteState(db);
}

std::string CalibrationStateSelector::getUUIDByKey(CppSQLite3DB& db, const std::string& key) const {
    const int count = simpleCheckedQuery<int>(
        db, "SELECT COUNT(*) FROM CalibrationState WHERE Key=?", {QueryParameter(key)});
    if (count != 1) {
        QORV_RAISE_TRACED(std::runtime_error("Calibration state [" + key + "] does not exist"));
    }
    return key;
}

std::string CalibrationStateSelector::getUUIDWithoutCompletenessCheck(CppSQLite3DB& db) const {
    // LIMIT 1: several states of one source are a choice to make, not an error.
    std::string sql = "SELECT Key FROM CalibrationState";
    std::vector<QueryParameter> parameters;
    if (source_) {
        sql += " WHERE Source=?";
        parameters.emplace_back(*source_);
    }
    sql += " ORDER BY Id " + orderWord(latest_) + " LIMIT 1";
    try {
        return simpleCheckedQuery<std::string>(db, sql, parameters);
    } catch (const std::exception&) {
        QORV_RAISE_TRACED(
            std::runtime_error("Found no " + orderName() + " calibration state" + sourceSuffix()));
    }
}

std::string CalibrationStateSelector::getUUIDOfCompleteState(CppSQLite3DB& db) const {
    if (frameCount_ < 0) {
        QORV_RAISE_TRACED(
            std::runtime_error("Failed to set Analysis Info frame count before calling getUUID"));
    }
    if (!positivePresent_ && !negativePresent_) {
        QORV_RAISE_TRACED(
            std::runtime_error("Failed to set Analysis Info polarity before calling getUUID"));
    }
    std::vector<QueryParameter> parameters;
    if (source_) {
        parameters.emplace_back(*source_);
    }
    try {
        return simpleCheckedQuery<std::string>(db, completeStateQuery(), parameters);
    } catch (const std::exception&) {
        QORV_RAISE_TRACED(std::runtime_error("Found no complete " + orderName() +
                                             " calibration state" + sourceSuffix()));
    }
}

// A state with per-frame calibrators is complete when its frame mappings number frameCount and
// reach frame id frameCount; one without them when it has a reference calibrator for every
// polarity present. A frame acquisition also needs a mobility mapping for every frame.
std::string CalibrationStateSelector::completeStateQuery() const {
    const std::string frames = std::to_string(frameCount_);
    std::string sql = "SELECT c.Key FROM CalibrationState c WHERE (";
    sql +=
        "(c.HasFrameCalibrators=1 AND (SELECT MAX(FrameId) FROM FrameMzCalibrationMapping mp "
        "WHERE mp.CalibrationState=c.Id)=" +
        frames +
        " AND (SELECT COUNT(*) FROM FrameMzCalibrationMapping mp WHERE "
        "mp.CalibrationState=c.Id)=" +
        frames + ")";
    sql +=
        " OR (c.HasFrameCalibrators=0 " +
        field(positivePresent_ ? "AND c.PositiveReferenceCalibratorId IS NOT NULL" : "", 1) + " " +
        field(negativePresent_ ? "AND c.NegativeReferenceCalibratorId IS NOT NULL" : "", 2) + ") )";
    if (frameAcquisition_) {
        sql +=
            " AND (SELECT MAX(FrameId) FROM RavoCalibrationMapping WHERE "
            "RavoCalibrationMapping.CalibrationState=c.Id)=" +
            frames +
            " AND (SELECT COUNT(*) FROM RavoCalibrationMapping WHERE "
            "RavoCalibrationMapping.CalibrationState=c.Id)=" +
            frames;
    }
    if (source_) {
        sql += " AND c.Source=?";
    }
    sql += " ORDER BY Id " + orderWord(latest_) + " LIMIT 1";
    return sql;
}

std::string CalibrationStateSelector::orderName() const {
    return latest_ ? "latest" : "first";
}

std::string CalibrationStateSelector::sourceSuffix() const {
    return source_ ? " with source '" + *source_ + "'" : std::string();
}

}  // namespace qorv::io::calibration
