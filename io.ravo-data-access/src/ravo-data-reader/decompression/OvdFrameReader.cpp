#include "qorv/io/ravo/detail/decompression/OvdFrameReader.hpp"

#include <stdexcept>
#include <string>

#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/CorruptFrameDataError.hpp"
#include "qorv/io/ravo/detail/decompression/BinaryBlock.hpp"
#include "qorv/io/ravo/detail/decompression/BlockLimits.hpp"
#include "qorv/io/ravo/detail/decompression/BytePlanes.hpp"

namespace qorv::io::ravo {

namespace {
constexpr std::uint32_t kHeaderSize = 8;
}

OvdFrameReader::OvdFrameReader() : loadedOffset_(binary::kNoBlockLoaded) {}

void OvdFrameReader::fill(std::istream& stream, std::int64_t frame, std::int64_t offset) {
    if (offset == loadedOffset_) {
        return;
    }
    loadedOffset_ = binary::kNoBlockLoaded;
    numScans_ = 0;
    scanStarts_.clear();
    if (offset < 0) {
        loadedOffset_ = offset;
        return;
    }
    const auto [size, numScans] = binary::readBlockHeader<2>(stream, offset, frame);
    if (size < kHeaderSize) {
        QORV_RAISE_TRACED(CorruptFrameDataError(frame, "Compressed frame size too small."));
    }
    if (size > binary::kMaxCompressedBlockSize) {
        QORV_RAISE_TRACED(CorruptFrameDataError(frame, "Compressed scan size too large."));
    }
    if (size == kHeaderSize) {
        decompressed_.clear();
    } else {
        binary::readAndDecompress(size - kHeaderSize, frame, stream, zstd_, compressed_,
                                  decompressed_);
        buildScanStarts(frame, numScans);
    }
    numScans_ = numScans;
    loadedOffset_ = offset;
}

void OvdFrameReader::buildScanStarts(std::int64_t frame, std::uint32_t numScans) {
    const binary::BytePlanes values(decompressed_);
    // The scan table is part of the values; starts past the end would make decoding read outside
    // the frame.
    if (numScans > values.size()) {
        QORV_RAISE_TRACED(CorruptFrameDataError(frame, "Maximum number of scans exceeded."));
    }
    scanStarts_.reserve(std::size_t{numScans} + 1);
    std::uint64_t start = 0;
    for (std::uint32_t k = 0; k < numScans; ++k) {
        start += values[k];
        if (start > values.size()) {
            scanStarts_.clear();
            QORV_RAISE_TRACED(CorruptFrameDataError(
                frame, "Error decompressing frame data: scan table exceeds the frame data."));
        }
        scanStarts_.push_back(static_cast<std::uint32_t>(start));
    }
    scanStarts_.push_back(static_cast<std::uint32_t>(values.size()));
}

const std::vector<std::uint8_t>& OvdFrameReader::get(std::uint32_t scan, std::uint32_t& first,
                                                     std::uint32_t& last) const {
    if (scan >= numScans_) {
        QORV_RAISE_TRACED(
            std::invalid_argument("Scan number [" + std::to_string(scan) + "] out of range."));
    }
    if (scanStarts_.empty()) {
        first = 0;
        last = 0;
    } else {
        first = scanStarts_[scan];
        last = scanStarts_[scan + 1];
    }
    return decompressed_;
}

}  // namespace qorv::io::ravo
