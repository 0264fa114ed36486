#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ravo/ITransformator.hpp"
#include "qorv/io/calibration/CalibrationStateSelector.hpp"

namespace qorv::io::calibration {

class CalibrationReaderSqliteImpl;

// The calibrations of one recalibration state of an acquisition's "calibration.sqlite": the m/z
// calibration of a frame (its own, or the reference calibration of its polarity compensated for
// its temperatures), the reference calibration of a polarity, the mobility calibration of a frame
// and the calibration information items. The database is opened read-only.
//
// Calls must not overlap, except getRefMzTrafo and the reference road of
// getMzTrafoWithTemperatures, which may run on several threads at once: each polarity's
// reference is loaded once (a load that throws is retried by the next call). Errors are
// std::runtime_errors (CorruptDataError for unusable content) with location and stack trace.
class CalibrationReaderSqlite {
  public:
    // The reader of the state that `selector` chooses, or none when the folder, the database or
    // the state cannot be used (the reasons are logged).
    static std::unique_ptr<CalibrationReaderSqlite> create(
        const boost::filesystem::path& folder, const CalibrationStateSelector& selector);

    // Opens the database and the chosen state; throws what create drops.
    CalibrationReaderSqlite(const boost::filesystem::path& folder,
                            const CalibrationStateSelector& selector);
    ~CalibrationReaderSqlite();
    CalibrationReaderSqlite(const CalibrationReaderSqlite&) = delete;
    CalibrationReaderSqlite& operator=(const CalibrationReaderSqlite&) = delete;

    // The frame's own calibration ("No frame m/z trafos available" without frame calibrators).
    qorv::calibration::ICalibrationTransformatorPtr getMzTrafo(std::int64_t frame) const;
    // With frame calibrators the frame's own calibration (carrying the frame's temperatures when
    // `compensate` and it is a time-of-flight calibration); otherwise a copy of the polarity's
    // reference calibration compensated for the frame's temperatures T1 and T2.
    qorv::calibration::ICalibrationTransformatorPtr getMzTrafoWithTemperatures(
        std::int64_t frame, bool negative, double t1, double t2, bool compensate) const;
    // A copy of the polarity's reference calibration, with its temperature data and measurement
    // mode; changing it changes nothing the reader hands out later.
    qorv::calibration::ICalibrationTransformatorPtr getRefMzTrafo(bool negative) const;
    std::unique_ptr<qorv::calibration::ravo::ITransformator> getMobTrafo(std::int64_t frame) const;
    std::optional<std::vector<std::uint8_t>> getCalibrationInfoBlob(bool negative,
                                                                    const std::string& key) const;
    std::optional<std::string> getCalibrationInfoString(bool negative,
                                                        const std::string& key) const;

    // The Key of the state in use.
    std::string getUUID() const;
    bool hasFrameCalibrators() const;

  private:
    std::unique_ptr<CalibrationReaderSqliteImpl> impl_;
};

}  // namespace qorv::io::calibration
