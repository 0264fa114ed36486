#include "qorv/io/ravo/detail/decompression/OvdFrameReader.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_d_stableOutBuffer
#include <zstd.h>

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
// A block larger than its first read is read on in pieces of this size, each decompressed while
// it is still in the processor's cache; after a block that large, the first read is one piece.
constexpr std::size_t kPieceBytes = std::size_t{128} << 10;
}  // namespace

OvdFrameReader::OvdFrameReader() : loadedOffset_(binary::kNoBlockLoaded) {
    // Streamed frames are written straight into decompressed_, which holds the whole frame, so
    // that zstd keeps no window of its own whatever window the frame asks for.
    ZSTD_DCtx_setParameter(zstd_.context(), ZSTD_d_stableOutBuffer, 1);
    ZSTD_DCtx_setParameter(zstd_.context(), ZSTD_d_windowLogMax, ZSTD_WINDOWLOG_MAX);
}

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
    const BlockStart start = readBlockStart(stream, frame, offset);
    if (start.size == kHeaderSize) {
        decompressed_.clear();
    } else {
        if (start.got < start.size && decompressStreamed(stream, start)) {
            binary::shrinkWorkBuffer(compressed_, kHeaderSize + kPieceBytes);
        } else {
            if (start.got < start.size) {
                // Read whole and decompressed at once, which reports any fault of the block.
                binary::seekToBlock(stream, offset, frame);
                readBlockRest(stream, frame, {start.size, start.numScans, 0});
            }
            binary::shrinkWorkBuffer(compressed_, start.size);
            binary::decompressBlock(compressed_.data() + kHeaderSize, start.size - kHeaderSize,
                                    frame, zstd_, decompressed_);
        }
        buildScanStarts(frame, start.numScans);
    }
    numScans_ = start.numScans;
    loadedOffset_ = offset;
}

OvdFrameReader::BlockStart OvdFrameReader::readBlockStart(std::istream& stream, std::int64_t frame,
                                                          std::int64_t offset) {
    binary::seekToBlock(stream, offset, frame);
    // Blocks of one acquisition have similar sizes: reading the header with as many bytes as the
    // last block had (and a little more) makes a frame one read. The guess stays small enough
    // that a read after a large block still lets its buffer shrink.
    const std::size_t guess =
        lastBlockBytes_ + kHeaderSize > kMaxGuessBytes
            ? kHeaderSize + kPieceBytes
            : std::min(kHeaderSize + lastBlockBytes_ + lastBlockBytes_ / kGuessSlackDivisor +
                           kGuessSlackBytes,
                       kMaxGuessBytes);
    // Grown only here and for the rest of a block: whether a large buffer shrinks depends on the
    // block's own size.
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
    // A short first read met the end of the stream; otherwise the rest must be in the file before
    // anything grows for it.
    if (size > got && (got < guess || !binary::hasBytes(stream, size - got))) {
        QORV_RAISE_TRACED(CorruptFrameDataError(frame, "Error reading frame data."));
    }
    lastBlockBytes_ = size - kHeaderSize;
    return {size, words[1], std::min<std::size_t>(got, size)};
}

void OvdFrameReader::readBlockRest(std::istream& stream, std::int64_t frame,
                                   const BlockStart& start) {
    const std::size_t rest = start.size - start.got;
    if (compressed_.size() < start.size) {
        compressed_.resize(start.size);
    }
    stream.read(reinterpret_cast<char*>(compressed_.data() + start.got),
                static_cast<std::streamsize>(rest));
    if (stream.gcount() != static_cast<std::streamsize>(rest)) {
        QORV_RAISE_TRACED(CorruptFrameDataError(frame, "Error reading frame data."));
    }
}

// Only into a buffer that already holds the frame's recorded size: it grew to exactly the size of
// an earlier frame that was checked against what its blocks produce, so a size recorded in a
// hostile block makes nothing grow here. Anything out of the ordinary (an unreadable or unknown
// size, a zstd error, a frame that ends before or after the block's bytes or produces another size,
// a short read) returns false, and the block is then read whole and decompressed at once, which
// raises the fault's own error; a frame that decompresses here decompresses there to the same
// bytes.
bool OvdFrameReader::decompressStreamed(std::istream& stream, const BlockStart& start) {
    const std::uint8_t* first = compressed_.data() + kHeaderSize;
    const unsigned long long content = ZSTD_getFrameContentSize(first, start.got - kHeaderSize);
    // Unknown and unreadable content sizes are error codes to ZSTD_isError as well.
    if (ZSTD_isError(content) || content == 0 || content > binary::kMaxDecompressedBlockSize ||
        content > decompressed_.capacity()) {
        return false;
    }
    if (compressed_.size() < kPieceBytes) {
        compressed_.resize(kPieceBytes);
        first = compressed_.data() + kHeaderSize;
    }
    binary::resizeWorkBuffer(decompressed_, static_cast<std::size_t>(content));
    ZSTD_DCtx* context = zstd_.context();
    ZSTD_DCtx_reset(context, ZSTD_reset_session_only);
    ZSTD_outBuffer out{decompressed_.data(), decompressed_.size(), 0};
    ZSTD_inBuffer in{first, start.got - kHeaderSize, 0};
    std::size_t left = start.size - start.got;
    for (;;) {
        const std::size_t next = ZSTD_decompressStream(context, &out, &in);
        if (ZSTD_isError(next)) {
            return false;
        }
        if (next == 0) {  // the frame is complete
            return in.pos == in.size && left == 0 && out.pos == out.size;
        }
        // Input left over means the output is full before the frame ends.
        if (in.pos < in.size || left == 0) {
            return false;
        }
        const std::size_t piece = std::min(left, kPieceBytes);
        stream.read(reinterpret_cast<char*>(compressed_.data()),
                    static_cast<std::streamsize>(piece));
        if (stream.gcount() != static_cast<std::streamsize>(piece)) {
            return false;
        }
        left -= piece;
        in = {compressed_.data(), piece, 0};
    }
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
