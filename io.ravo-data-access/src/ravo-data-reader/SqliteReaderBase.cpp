/*
 * Forwards database, calibration and mass transformation queries to one implementation object that
 * the constructor creates and that lives as long as the reader. The bin count is kept here
 * instead, and setNumBins checks it before storing it.
 */
#include "qorv/io/ravo/detail/SqliteReaderBase.hpp"

#include <limits>

#include "OvdReaderImpl.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/io/calibration/CorruptDataError.hpp"

namespace qorv::io::ravo::detail {

SqliteReaderBase::SqliteReaderBase(const boost::filesystem::path& folder,
                                   bool recalibratedStateRequested, bool isOvd)
    : impl_(std::make_unique<OvdReaderImpl>(folder, recalibratedStateRequested, isOvd)),
      logger_(qorv::logging::Logger::getLogger("qorv.io.ravo.OvdReader")) {}

// Defined here, where OvdReaderImpl.hpp is included, because destroying a std::unique_ptr needs
// the complete type it points to.
SqliteReaderBase::~SqliteReaderBase() = default;

std::shared_ptr<CppSQLite3DB> SqliteReaderBase::getDb() const {
    return impl_->getDb();
}

bool SqliteReaderBase::hasRecalibratedState() const {
    return impl_->hasRecalibratedState();
}

qorv::calibration::ICalibrationTransformatorPtr SqliteReaderBase::getMzTrafo(
    std::int64_t frame, bool fromReference) const {
    return impl_->getMzTrafo(frame, fromReference);
}

qorv::calibration::ICalibrationTransformatorPtr SqliteReaderBase::getInstrumentMzTrafo(
    std::int64_t frame) const {
    return impl_->getInstrumentMzTrafo(frame);
}

qorv::calibration::ICalibrationTransformatorPtr SqliteReaderBase::getReferenceMzTrafo(
    bool negative) const {
    return impl_->getReferenceMzTrafo(negative);
}

std::optional<std::string> SqliteReaderBase::getCalibrationInfoString(
    bool negative, const std::string& key) const {
    return impl_->getCalibrationInfoString(negative, key);
}

std::optional<std::vector<std::uint8_t>> SqliteReaderBase::getCalibrationInfoBlob(
    bool negative, const std::string& key) const {
    return impl_->getCalibrationInfoBlob(negative, key);
}

std::string SqliteReaderBase::getCalibrationStateUUID() const {
    return impl_->getCalibrationStateUUID();
}

// Accepts 1 to 4294967295. Other values raise CorruptDataError and leave numBins_ as it was.
void SqliteReaderBase::setNumBins(std::int64_t numBins) {
    // Computed in 64 bits: a product that wraps around in 32 bits is as unreasonable as 0.
    if (numBins <= 0 || numBins > std::numeric_limits<std::uint32_t>::max()) {
        QORV_RAISE_TRACED(qorv::io::calibration::CorruptDataError(
            "Unreasonable digitizer timing settings in global metadata."));
    }
    // The range check makes this narrowing lossless. Without it 4294967296 would be stored as 0
    // and 4294967297 as 1.
    numBins_ = static_cast<std::uint32_t>(numBins);
}

}  // namespace qorv::io::ravo::detail
