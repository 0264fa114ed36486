#include "qorv/io/ravo/OvdReader.hpp"

#include <stdexcept>

#include "OvdReaderImpl.hpp"
#include "qorv/cppsqlite/cppsqlite_tools.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::io::ravo {

namespace {
constexpr std::size_t kInitialLzfBufferSize = 1000;
}

OvdReader::OvdReader(const boost::filesystem::path& folder, bool recalibratedStateRequested)
    : SqliteReaderBase(folder, recalibratedStateRequested, true),
      lzfBuffer_(kInitialLzfBufferSize) {
    const int type = qorv::cppsqlite::simpleCheckedQuery<int>(
        *getDb(), globalMetadatumQuery("RavoCompressionType"));
    if (type != 1 && type != 2) {
        QORV_RAISE_TRACED(
            std::runtime_error("RavoCompressionType " + std::to_string(type) + " not supported."));
    }
    compressionType_ = static_cast<std::uint32_t>(type);
    const int scale = getGlobalMetadatumRequired<int>(*this, "PeakListIndexScaleFactor");
    const unsigned int samples =
        getGlobalMetadatumRequired<unsigned int>(*this, "DigitizerNumSamples");
    setNumBins(static_cast<std::int64_t>(samples) * scale);
    indexWarningIssued_.clear();
}

OvdReader::~OvdReader() = default;

const std::vector<std::uint8_t>& OvdReader::getDecompressedScanData(std::int64_t frame,
                                                                    std::uint32_t scan,
                                                                    std::uint32_t& first,
                                                                    std::uint32_t& last) {
    return impl_->getDecompressedScanData(frame, scan, first, last);
}

std::pair<const std::uint8_t*, std::uint32_t> OvdReader::getScanBlob(std::int64_t frame,
                                                                     std::uint32_t scan) {
    return impl_->getScanBlob(frame, scan);
}

void OvdReader::hintWillReadScanRange(std::int64_t frame, std::uint32_t scanBegin,
                                      std::uint32_t scanEnd) {
    impl_->hintWillReadScanRange(frame, scanBegin, scanEnd);
}

const detail::FrameInfo& OvdReader::getFrameInfo(std::int64_t frame) {
    return impl_->getFrameInfo(frame);
}

NormalizationType OvdReader::getDefaultNormalizationType() const {
    switch (impl_->schemaVersionMajor()) {
        case 1:
            return NormalizationType::None;
        case 2:
            return NormalizationType::DutyCycle;
        default:
            return NormalizationType::AccumulationTime100ms;
    }
}

}  // namespace qorv::io::ravo
