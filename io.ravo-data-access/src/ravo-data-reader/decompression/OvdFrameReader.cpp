#include "qorv/io/ravo/detail/decompression/OvdFrameReader.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/CorruptFrameDataError.hpp"
#include "qorv/io/ravo/detail/decompression/BinaryBlock.hpp"
#include "qorv/io/ravo/detail/decompression/BlockLimits.hpp"
#include "qorv/io/ravo/detail/decompression/BytePlanes.hpp"
#include "qorv/io/ravo/detail/decompression/PositionedFile.hpp"

namespace qorv::io::ravo {

namespace {
constexpr std::uint32_t kHeaderSize = 8;
// The first read of a block asks for the last block's size plus 1/16 and 512 bytes, at most 1 MiB
// (beyond that a second read costs nothing next to the decompression).
constexpr std::size_t kGuessSlackDivisor = 16;
constexpr std::size_t kGuessSlackBytes = 512;
constexpr std::size_t kMaxGuessBytes = std::size_t{1} << 20;
}  // namespace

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
    const auto [size, numScans] = readHeaderAndBlock(stream, frame, offset);
    if (size == kHeaderSize) {
        decompressed_.clear();
    } else {
        binary::decompressBlock(compressed_.data() + kHeaderSize, size - kHeaderSize, frame, zstd_,
                                decompressed_);
        buildScanStarts(frame, numScans);
    }
    numScans_ = numScans;
    loadedOffset_ = offset;
}

std::pair<std::uint32_t, std::uint32_t> OvdFrameReader::readHeaderAndBlock(std::istream& stream,
                                                                           std::int64_t frame,
                                                                           std::int64_t offset) {
    binary::seekToBlock(stream, offset, frame);
    // Blocks of one acquisition have similar sizes: reading the header with as many bytes as the
    // last block had (and a little more) makes a frame one read. The guess stays small enough
    // that a read after a large block still lets its buffer shrink.
    const std::size_t guess = std::min(
        kHeaderSize + lastBlockBytes_ + lastBlockBytes_ / kGuessSlackDivisor + kGuessSlackBytes,
        kMaxGuessBytes);
    // Grown only here: whether a large buffer shrinks depends on the block's own size.
    if (compressed_.size() < guess) {
        compressed_.resize(guess);
    }
    stream.read(reinterpret_cast<char*>(compressed_.data()), static_cast<std::streamsize>(guess));
    const auto got = static_cast<std::size_t>(stream.gcount());
    if (got < kHeaderSize) {
        QORV_RAISE_TRACED(CorruptFrameDataError(frame, "Error reading binary header."));
    }
    std::uint32_t words[2];
    std::memcpy(words, compressed_.data(), sizeof words);
    const std::uint32_t size = words[0];
    if (size < kHeaderSize) {
        QORV_RAISE_TRACED(CorruptFrameDataError(frame, "Compressed frame size too small."));
    }
    if (size > binary::kMaxCompressedBlockSize) {
        QORV_RAISE_TRACED(CorruptFrameDataError(frame, "Compressed scan size too large."));
    }
    if (size > got) {
        // A short first read met the end of the stream; otherwise the rest must be in the file
        // before the buffer grows for it.
        const std::size_t rest = size - got;
        if (got < guess || !binary::hasBytes(stream, rest)) {
            QORV_RAISE_TRACED(CorruptFrameDataError(frame, "Error reading frame data."));
        }
        compressed_.resize(size);
        stream.read(reinterpret_cast<char*>(compressed_.data() + got),
                    static_cast<std::streamsize>(rest));
        if (stream.gcount() != static_cast<std::streamsize>(rest)) {
            QORV_RAISE_TRACED(CorruptFrameDataError(frame, "Error reading frame data."));
        }
    }
    binary::shrinkWorkBuffer(compressed_, size);
    lastBlockBytes_ = size - kHeaderSize;
    return {size, words[1]};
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
