#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/ravo/ITransformator.hpp"
#include "qorv/cppsqlite/CppSQLite3DB.hpp"
#include "qorv/io/calibration/CalibrationTableReader.hpp"
#include "qorv/logging/Logger.hpp"

namespace qorv::io::ravo_calibration {

// Calibrations from the acquisition's own metadata database: the m/z calibration of a frame or
// spectrum (MzCalibration row of its Frames row, compensated for the frame's temperatures), the
// reference m/z calibration of a polarity, the mobility calibration of a frame (RavoCalibration,
// frame acquisitions only) and CalibrationInfo values. Holds no cache: every call reads the
// database. Shares the connection of the acquisition reader, which it must not outlive; one
// thread at a time. Errors are located and traced unless said otherwise; SQL errors pass on as
// CppSQLite3Exception.
class OvdCalibrationReaderImpl {
  public:
    // Learns the columns of MzCalibration and, for a frame acquisition, of RavoCalibration:
    // "Too few columns in table <name>" when one is missing.
    OvdCalibrationReaderImpl(std::shared_ptr<CppSQLite3DB> database, bool frameAcquisition);

    // Empty when the frame's MzCalibration row does not exist. The calibration carries the row's
    // temperature data (temperatures T1, T2, correction factors dC1, dC2, mode 3). `compensate`:
    // adapted to the frame's temperatures (unchanged masses when dC1 = dC2 = 0, the frame's
    // temperatures recorded); otherwise uncompensated, with measurement-mode information
    // (acquisition mode 2, the frame's polarity). Errors: "Frame <id> does not exists or is
    // missing MzCalibration/Polarity" (also logged), "Polarity has wrong format in OVD.",
    // CorruptDataError "Unknown m/z calibration model <n>".
    qorv::calibration::ICalibrationTransformatorPtr getMzTrafo(std::int64_t frame,
                                                               bool compensate) const;
    // The uncompensated calibration of the first frame (by ROWID) of the polarity, which must
    // have one MzCalibration for all its frames: "No m/z calibration available for specified
    // polarity.", "Multiple m/z calibrations available for specified polarity, no reference
    // calibrator available.". Empty when that frame's row does not exist.
    qorv::calibration::ICalibrationTransformatorPtr getReferenceMzTrafo(bool negative) const;
    // Empty when the frame's RavoCalibration row does not exist. "Mobility calibration is not
    // supported." for a spectrum acquisition; "Frame [<id>] does not exist or is missing
    // RavoCalibration" (also logged); CorruptDataError "Unknown RAVO calibration model <n>".
    qorv::calibration::ravo::ITransformatorPtr getMobTrafo(std::int64_t frame) const;

    // The first CalibrationInfo Value of the polarity and key; none for no row or NULL. A
    // database error is CorruptDataError "SQLite error retrieving calibration info <key> /
    // <+|->: <message>".
    std::optional<std::vector<std::uint8_t>> getCalibrationInfoBlob(bool negative,
                                                                    const std::string& key) const;
    std::optional<std::string> getCalibrationInfoString(bool negative,
                                                        const std::string& key) const;

  private:
    template <class T, class Extract>
    std::optional<T> readCalibrationInfo(bool negative, const std::string& key,
                                         Extract extract) const;

    qorv::logging::Logger logger_;
    std::shared_ptr<CppSQLite3DB> database_;
    qorv::io::calibration::CalibrationTableReader mzTableReader_;
    std::unique_ptr<qorv::io::calibration::CalibrationTableReader> mobTableReader_;
};

// The RavoCalibration id of the frame; "Frame [<id>] does not exist or is missing
// RavoCalibration" for none, NULL, several or a database error (logged at ERROR on `logger`).
std::int64_t getMobCalibId(std::int64_t frame, CppSQLite3DB& database,
                           const qorv::logging::Logger& logger);
// The mobility calibration of RavoCalibration row `id`; empty when the row does not exist.
qorv::calibration::ravo::ITransformatorPtr readMobilityTrafo(
    std::int64_t id, const qorv::io::calibration::CalibrationTableReader& reader);
// The first frame (by ROWID) of the polarity when all its frames share one MzCalibration; none
// when the acquisition has no frame of that polarity.
std::optional<std::int64_t> readRefMzTrafoId(CppSQLite3DB& database, bool negative);

}  // namespace qorv::io::ravo_calibration
