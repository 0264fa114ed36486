#include "qorv/io/ravo/AcquisitionReader.hpp"

#include <limits>

#include "OvdReaderImpl.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/io/calibration/CorruptDataError.hpp"

namespace qorv::io::ravo {

AcquisitionReader::AcquisitionReader(const boost::filesystem::path& folder,
                                     bool recalibratedStateRequested, bool isOvd)
    : impl_(std::make_unique<OvdReaderImpl>(folder, recalibratedStateRequested, isOvd)),
      compressionType_(impl_->compressionType()) {}

AcquisitionReader::~AcquisitionReader() = default;

std::shared_ptr<CppSQLite3DB> AcquisitionReader::getDb() const {
    return impl_->getDb();
}

bool AcquisitionReader::hasRecalibratedState() const {
    return impl_->hasRecalibratedState();
}

void AcquisitionReader::setNumBins(std::int64_t numBins) {
    // Computed in 64 bits: a product that wraps around in 32 bits is as unreasonable as 0.
    if (numBins <= 0 || numBins > std::numeric_limits<std::uint32_t>::max()) {
        QORV_RAISE_TRACED(qorv::io::calibration::CorruptDataError(
            "Unreasonable digitizer timing settings in global metadata."));
    }
    numBins_ = static_cast<std::uint32_t>(numBins);
}

}  // namespace qorv::io::ravo
