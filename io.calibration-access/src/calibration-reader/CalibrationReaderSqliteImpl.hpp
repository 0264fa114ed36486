#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/ravo/ITransformator.hpp"
#include "qorv/cppsqlite/CppSQLite3DB.hpp"
#include "qorv/io/calibration/CalibrationStateSelector.hpp"
#include "qorv/io/calibration/CalibrationTableReader.hpp"
#include "qorv/logging/Logger.hpp"

namespace qorv::io::calibration {

namespace details {

// The temperatures and correction factors a reference calibration was made with; all 0 for a
// reference without temperature data (Travine).
struct MzCalibTemperatureInfo {
    double T1 = 0.0;
    double T2 = 0.0;
    double dC1 = 0.0;
    double dC2 = 0.0;
};

}  // namespace details

using ReferenceMzCalibration = std::tuple<qorv::calibration::ICalibrationTransformatorConstPtr,
                                          details::MzCalibTemperatureInfo>;

// Reads one calibration state of "calibration.sqlite" (see CalibrationReaderSqlite). Everything
// but the reference cache is fixed by the constructor.
class CalibrationReaderSqliteImpl {
  public:
    CalibrationReaderSqliteImpl(const boost::filesystem::path& folder,
                                const CalibrationStateSelector& selector);
    CalibrationReaderSqliteImpl(const CalibrationReaderSqliteImpl&) = delete;
    CalibrationReaderSqliteImpl& operator=(const CalibrationReaderSqliteImpl&) = delete;

    qorv::calibration::ICalibrationTransformatorPtr getMzTrafo(std::int64_t frame) const;
    qorv::calibration::ICalibrationTransformatorPtr getMzTrafoWithTemperatures(
        std::int64_t frame, bool negative, double t1, double t2, bool compensate) const;
    // The cached reference of the polarity, loaded on the first call that succeeds.
    const ReferenceMzCalibration& getRefMzTrafo(bool negative) const;
    std::unique_ptr<qorv::calibration::ravo::ITransformator> getMobTrafo(std::int64_t frame) const;
    std::optional<std::vector<std::uint8_t>> getCalibrationInfoBlob(bool negative,
                                                                    const std::string& key) const;
    std::optional<std::string> getCalibrationInfoString(bool negative,
                                                        const std::string& key) const;

    const std::string& getUUID() const { return key_; }
    bool hasFrameCalibrators() const { return hasFrameCalibrators_; }

  private:
    // Loaded once: `loaded` turns true only after a load that did not throw; a load that found
    // no calibrator leaves `calibration` empty for good.
    struct ReferenceSlot {
        std::mutex mutex;
        std::atomic<bool> loaded{false};
        std::optional<ReferenceMzCalibration> calibration;
    };

    void openDatabase(const boost::filesystem::path& folder);
    void checkSchemaType();
    void chooseState(const boost::filesystem::path& folder,
                     const CalibrationStateSelector& selector);
    void readSchemaVersion();
    void readStateSettings();
    // Time delay and time base of the state's time-of-flight rows; `missing` is the error
    // without a DigitizerConstants row.
    std::pair<double, double> timeOfFlightConstants(const char* missing) const;
    // The calibration and whether it is a time-of-flight one.
    std::pair<qorv::calibration::ICalibrationTransformatorPtr, bool> loadFrameMzTrafo(
        std::int64_t frame) const;
    std::optional<ReferenceMzCalibration> loadRefMzTrafo(bool negative) const;
    qorv::calibration::ICalibrationTransformatorPtr compensatedReference(bool negative, double t1,
                                                                         double t2) const;
    // Runs `read` on the query standing on the item's non-NULL value, if there is one.
    template <class Read>
    auto readCalibrationInfo(bool negative, const std::string& key, Read read) const
        -> std::optional<decltype(read(std::declval<const CppSQLite3Query&>()))>;

    qorv::logging::Logger logger_;
    std::shared_ptr<CppSQLite3DB> db_;
    std::int32_t calibrationStateId_ = 0;
    std::string key_;
    std::int32_t schemaVersionMajor_ = 0;
    std::int32_t schemaVersionMinor_ = 0;
    bool hasFrameCalibrators_ = false;
    // Time base and time delay of the state's time-of-flight calibrations.
    std::optional<std::pair<double, double>> digitizerConstants_;
    std::unique_ptr<CalibrationTableReader> refMzTableReader_;
    std::unique_ptr<CalibrationTableReader> frameMzTableReader_;
    std::unique_ptr<CalibrationTableReader> ravoTableReader_;
    mutable CppSQLite3Statement frameMappingStatement_;
    mutable std::array<ReferenceSlot, 2> refCache_;
};

}  // namespace qorv::io::calibration
