/*
 * Forwards queries for the database, the calibrations and the calibration info to one
 * OvdReaderImpl, which the constructor builds from the folder, the selector and the isOvd flag.
 * The compression type is taken from it during construction and kept as a member. The number of
 * bins is stored in this object itself, after a range check.
 */
#include "qorv/io/ravo/AcquisitionReader.hpp"

#include <limits>

#include "OvdReaderImpl.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/io/calibration/CorruptDataError.hpp"

namespace qorv::io::ravo {

// A request yields a default-constructed selector, no request an empty optional, so the presence
// of the selector carries the answer.
std::optional<qorv::io::calibration::CalibrationStateSelector> recalibrationSelector(
    bool recalibratedStateRequested) {
    if (!recalibratedStateRequested) {
        return std::nullopt;
    }
    return qorv::io::calibration::CalibrationStateSelector();
}

// compressionType_ is initialised from impl_, so impl_ must be declared before it in the class:
// members are initialised in declaration order, whatever the order written here.
AcquisitionReader::AcquisitionReader(
    const boost::filesystem::path& folder,
    std::optional<qorv::io::calibration::CalibrationStateSelector> selector, bool isOvd)
    : impl_(std::make_unique<OvdReaderImpl>(folder, std::move(selector), isOvd)),
      compressionType_(impl_->compressionType()) {}

// Defaulted here, where OvdReaderImpl is a complete type, as deleting it through a unique_ptr
// requires.
AcquisitionReader::~AcquisitionReader() = default;

std::shared_ptr<CppSQLite3DB> AcquisitionReader::getDb() const {
    return impl_->getDb();
}

bool AcquisitionReader::hasRecalibratedState() const {
    return impl_->hasRecalibratedState();
}

qorv::calibration::ICalibrationTransformatorPtr AcquisitionReader::getMzTrafo(
    std::int64_t frame, bool fromReference) const {
    return impl_->getMzTrafo(frame, fromReference);
}

qorv::calibration::ICalibrationTransformatorPtr AcquisitionReader::getInstrumentMzTrafo(
    std::int64_t frame) const {
    return impl_->getInstrumentMzTrafo(frame);
}

qorv::calibration::ICalibrationTransformatorPtr AcquisitionReader::getReferenceMzTrafo(
    bool negative) const {
    return impl_->getReferenceMzTrafo(negative);
}

std::optional<std::string> AcquisitionReader::getCalibrationInfoString(
    bool negative, const std::string& key) const {
    return impl_->getCalibrationInfoString(negative, key);
}

std::optional<std::vector<std::uint8_t>> AcquisitionReader::getCalibrationInfoBlob(
    bool negative, const std::string& key) const {
    return impl_->getCalibrationInfoBlob(negative, key);
}

std::string AcquisitionReader::getCalibrationStateUUID() const {
    return impl_->getCalibrationStateUUID();
}

void AcquisitionReader::setNumBins(std::int64_t numBins) {
    // Computed in 64 bits: a product that wraps around in 32 bits is as unreasonable as 0.
    if (numBins <= 0 || numBins > std::numeric_limits<std::uint32_t>::max()) {
        QORV_RAISE_TRACED(qorv::io::calibration::CorruptDataError(
            "Unreasonable digitizer timing settings in global metadata."));
    }
    // The check has left 1 to 4294967295, so the cast loses nothing; 4294967296 would have become
    // 0.
    numBins_ = static_cast<std::uint32_t>(numBins);
}

}  // namespace qorv::io::ravo
