#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <boost/filesystem/path.hpp>

#include "qorv/io/calibration/CalibrationStateSelector.hpp"
#include "qorv/io/ravo/CompressionType.hpp"
#include "qorv/io/ravo/ISqliteReader.hpp"

namespace qorv::io::ravo {

class OvdReaderImpl;

// The selector of a host's use-recalibrated-state flag: when set, the default one (the latest
// calibration state complete for the acquisition, of any source).
std::optional<qorv::io::calibration::CalibrationStateSelector> recalibrationSelector(
    bool recalibratedStateRequested);

// The part of ISqliteReader that OvdReader and OvsReader answer alike, by handing the work to the
// OvdReaderImpl that owns the database, the block file and the block reader; with the
// acquisition's compression type and number of time-of-flight bins.
class AcquisitionReader : public ISqliteReader {
  public:
    std::shared_ptr<CppSQLite3DB> getDb() const override;
    bool hasRecalibratedState() const override;
    qorv::calibration::ICalibrationTransformatorPtr getMzTrafo(std::int64_t frame,
                                                               bool fromReference) const override;
    qorv::calibration::ICalibrationTransformatorPtr getInstrumentMzTrafo(
        std::int64_t frame) const override;
    qorv::calibration::ICalibrationTransformatorPtr getReferenceMzTrafo(
        bool negative) const override;
    std::optional<std::string> getCalibrationInfoString(bool negative,
                                                        const std::string& key) const override;
    std::optional<std::vector<std::uint8_t>> getCalibrationInfoBlob(
        bool negative, const std::string& key) const override;
    std::string getCalibrationStateUUID() const override;

    CompressionType compressionType() const { return compressionType_; }
    std::uint32_t numBins() const { return numBins_; }

  protected:
    // Opens the acquisition and takes its compression type, which the derived reader checks.
    // With a selector, calibrations come from the state it chooses in the folder's
    // "calibration.sqlite" when there is one (CalibrationStateError when a state asked for by key
    // is not there); otherwise from the acquisition's own tables.
    AcquisitionReader(const boost::filesystem::path& folder,
                      std::optional<qorv::io::calibration::CalibrationStateSelector> selector,
                      bool isOvd);
    ~AcquisitionReader() override;

    // Raises CorruptDataError "Unreasonable digitizer timing settings in global metadata." when
    // the product is 0 or does not fit 32 bits.
    void setNumBins(std::int64_t numBins);

    std::unique_ptr<OvdReaderImpl> impl_;

  private:
    CompressionType compressionType_;
    std::uint32_t numBins_ = 0;
};

}  // namespace qorv::io::ravo
