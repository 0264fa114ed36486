/*
 * Opens an acquisition folder for reading scan by scan and passes requests on to the reader behind
 * impl_. Construction goes through the base class first, then refuses storage forms that do not
 * keep scans, and then derives the number of bins from two metadata values. Range reads take a
 * different path: scanLayout_ gets this reader as an argument and does the work. The frame block
 * functions all end at one decoder that is refilled on each load, so copyFrameBlock exists for
 * data that has to outlast the next load.
 */
#include "qorv/io/ravo/OvdReader.hpp"

#include "OvdReaderImpl.hpp"
#include "ScanRangeLayout.hpp"
#include "UnsupportedCompressionType.hpp"
#include "qorv/io/ravo/detail/FrameBlockCopy.hpp"
#include "qorv/io/ravo/detail/decompression/OvdFrameReader.hpp"

namespace qorv::io::ravo {

namespace {
constexpr std::size_t kInitialLzfBufferSize = 1000;
}

OvdReader::OvdReader(const boost::filesystem::path& folder, bool recalibratedStateRequested)
    : OvdReader(folder, recalibrationSelector(recalibratedStateRequested)) {}

OvdReader::OvdReader(const boost::filesystem::path& folder,
                     std::optional<qorv::io::calibration::CalibrationStateSelector> selector)
    : AcquisitionReader(folder, std::move(selector), true),
      lzfBuffer_(kInitialLzfBufferSize),
      scanLayout_(std::make_unique<detail::ScanRangeLayout>()) {
    // compressionType() can also give SpectrumZstd, which the implementation accepts but which
    // holds spectra instead of scans, so it is refused here.
    if (compressionType() != CompressionType::ScanLzf &&
        compressionType() != CompressionType::FrameZstd) {
        raiseUnsupportedCompressionType(static_cast<int>(compressionType()));
    }
    const int scale = getGlobalMetadatumRequired<int>(*this, "PeakListIndexScaleFactor");
    const unsigned int samples =
        getGlobalMetadatumRequired<unsigned int>(*this, "DigitizerNumSamples");
    // The cast comes before the multiplication, so the product is formed in 64 bits: 3,000,000,000
    // samples with a scale of 2 give 6,000,000,000, which 32 bits could not hold.
    setNumBins(static_cast<std::int64_t>(samples) * scale);
    indexWarningIssued_.clear();
}

OvdReader::~OvdReader() = default;

std::uint64_t OvdReader::readScanRange(std::int64_t frame, std::uint32_t scanBegin,
                                       std::uint32_t scanEnd, NormalizationType normalization,
                                       void* out, std::uint64_t length) {
    return scanLayout_->read(*this, frame, scanBegin, scanEnd, normalization, out, length);
}

// The reference is to the single decoder in impl_, not to a block of its own: loading another
// frame changes what it shows.
const OvdFrameReader& OvdReader::loadFrameBlock(std::int64_t frame) {
    return impl_->loadFrameBlock(frame);
}

// Returns false, with `copy` untouched, when the block has more than `maxBytes` bytes; a block of
// exactly that size is copied.
bool OvdReader::copyFrameBlock(std::int64_t frame, detail::FrameBlockCopy& copy,
                               std::uint64_t maxBytes) {
    const OvdFrameReader& block = loadFrameBlock(frame);
    if (block.data().size() > maxBytes) {
        return false;
    }
    copy.data_.assign(block.data().begin(), block.data().end());
    // The scans' starts and the end of the last, as the block gives them (all 0 without values).
    copy.scanStarts_.clear();
    // Where each scan starts at the end of the one before, entries (0, 6) and (6, 10) become 0, 6,
    // 10: one value more than there are scans, so neighbours delimit a scan.
    for (std::uint32_t scan = 0; scan < block.numScans(); ++scan) {
        copy.scanStarts_.push_back(block.entries(scan).first);
    }
    // The count is unsigned, so without this check 0 - 1 would wrap around; a block without scans
    // leaves the list empty.
    if (block.numScans() != 0) {
        copy.scanStarts_.push_back(block.entries(block.numScans() - 1).second);
    }
    return true;
}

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

void OvdReader::getScanBlobs(std::int64_t frame, std::uint32_t scanBegin, std::uint32_t scanEnd,
                             std::vector<std::pair<const std::uint8_t*, std::uint32_t>>& blobs) {
    impl_->getScanBlobs(frame, scanBegin, scanEnd, blobs);
}

void OvdReader::hintWillReadScanRange(std::int64_t frame, std::uint32_t scanBegin,
                                      std::uint32_t scanEnd) {
    impl_->hintWillReadScanRange(frame, scanBegin, scanEnd);
}

const detail::FrameInfo& OvdReader::getFrameInfo(std::int64_t frame) {
    return impl_->getFrameInfo(frame);
}

qorv::calibration::ravo::ITransformatorPtr OvdReader::getMobTrafo(std::int64_t frame) const {
    return impl_->getMobTrafo(frame);
}

// Frames of V1 are read without accumulation and ramp times, which fits the default of no
// normalization; each version other than V1 and V2 gets the 100 ms form.
NormalizationType OvdReader::getDefaultNormalizationType() const {
    const auto version = impl_->schemaVersion();
    if (version == SchemaVersion::V1) {
        return NormalizationType::None;
    }
    if (version == SchemaVersion::V2) {
        return NormalizationType::DutyCycle;
    }
    return NormalizationType::AccumulationTime100ms;
}

}  // namespace qorv::io::ravo
