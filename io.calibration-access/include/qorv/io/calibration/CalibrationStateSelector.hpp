#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CppSQLite3DB;

namespace qorv::io::calibration {

// Which recalibration state of a "calibration.sqlite" to use: the state of a given key, or the
// first or latest state (by Id), optionally only among the states of one source and, unless the
// check is skipped, only among states that calibrate every frame of the acquisition. A plain
// value: the acquisition reader fills in the analysis information that the completeness check
// needs (see needsAnalysisInfo) before the recalibration reader asks for the key.
class CalibrationStateSelector {
  public:
    enum class Mode : std::int32_t {
        FirstState = 1,
        LatestCompleteState = 2,
        LatestState = 3,
        StateByKey = 4,
    };

    // What a selector asks for: the uuid with StateByKey, otherwise the source (if any).
    struct Description {
        Mode mode = Mode::LatestCompleteState;
        std::optional<std::string> uuid;
        std::optional<std::string> source;
    };

    // The latest complete state of any source.
    CalibrationStateSelector() = default;
    // A uuid makes every other choice irrelevant.
    CalibrationStateSelector(std::optional<std::string> uuid, bool latest,
                             std::optional<std::string> source, bool skipCompletenessCheck);

    // True when getUUID runs the completeness check, which needs setAnalysisInfo first.
    bool needsAnalysisInfo() const;
    void setAnalysisInfo(std::int64_t frameCount, bool positivePresent, bool negativePresent,
                         bool frameAcquisition);
    Description describe() const;

    // The Key of the chosen state. Every outside text is bound, never written into the SQL.
    // Throws a located std::runtime_error with a stack trace when no state qualifies; database
    // errors of the by-key count pass as CppSQLite3Exception.
    std::string getUUID(CppSQLite3DB& db) const;

  private:
    std::string getUUIDByKey(CppSQLite3DB& db, const std::string& key) const;
    std::string getUUIDWithoutCompletenessCheck(CppSQLite3DB& db) const;
    std::string getUUIDOfCompleteState(CppSQLite3DB& db) const;
    std::string completeStateQuery() const;
    // "latest" or "first", and " with source '<source>'" when a source is given.
    std::string orderName() const;
    std::string sourceSuffix() const;

    std::optional<std::string> uuid_;
    bool latest_ = true;
    std::optional<std::string> source_;
    bool skipCompletenessCheck_ = false;
    std::int64_t frameCount_ = -1;
    bool positivePresent_ = false;
    bool negativePresent_ = false;
    bool frameAcquisition_ = false;
};

}  // namespace qorv::io::calibration
