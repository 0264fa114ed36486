/*
 * Reads blocks from a stream and expands their zstd frames, raising CorruptFrameDataError with the
 * caller's id when a block is cut short or inconsistent. readBlockHeader leaves the stream just
 * behind the header, where readAndDecompress can go on: it reads the compressed bytes and hands
 * them to decompressBlock. Sizes recorded in the data are checked before a buffer grows for them.
 * The work buffers belong to the caller and are reused from block to block, so their memory is
 * given back when a block needs far less of it.
 */
#include "qorv/io/ravo/detail/decompression/BinaryBlock.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_getFrameHeader
#include <zstd.h>
#include <zstd_errors.h>

#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/CorruptFrameDataError.hpp"
#include "qorv/io/ravo/detail/decompression/BlockLimits.hpp"
#include "qorv/io/ravo/detail/decompression/PositionedFile.hpp"

namespace qorv::io::ravo::binary {

ZStdDeompressionHandler::ZStdDeompressionHandler() : context_(ZSTD_createDCtx()) {
    // ZSTD_createDCtx returns null when it can't allocate, so a constructed handler has a context.
    if (!context_) {
        throw std::bad_alloc();
    }
}

std::string describeStreamState(const char* prefix, std::istream& stream) {
    // The flags first: asking for the position may change them.
    const bool good = stream.good(), eof = stream.eof(), fail = stream.fail(), bad = stream.bad();
    // fail() is also true when badbit is set, so both kinds of failure report the position -1.
    const std::int64_t position = fail ? -1 : static_cast<std::int64_t>(stream.tellg());
    // Built without a stream: error texts never touch the shared locale's caches.
    const auto flag = [](bool set) { return set ? "1" : "0"; };
    return prefix + std::to_string(position) + ". Error flags: good: " + flag(good) + ", eof " +
           flag(eof) + ", fail " + flag(fail) + ", bad " + flag(bad);
}

// Measures by seeking to the end and back to the old position. The result is -1 when the stream
// can't tell its position or can't seek.
std::int64_t remainingBytes(std::istream& stream) {
    const std::istream::pos_type here = stream.tellg();
    if (here == std::istream::pos_type(-1)) {
        return -1;
    }
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(here);
    if (end == std::istream::pos_type(-1) || !stream.good()) {
        // Flags left by the failed seek would turn the seek back into a no-op, so they are cleared
        // first.
        stream.clear();
        stream.seekg(here);
        return -1;
    }
    return static_cast<std::int64_t>(end - here);
}

namespace {
// Both conditions must hold, so that small buffers and reasonably filled large ones keep their
// memory instead of being reallocated for block after block.
bool isMostlyUnused(const std::vector<std::uint8_t>& buffer, std::size_t size) {
    return buffer.capacity() > kKeptWorkBufferBytes && size < buffer.capacity() / kShrinkFactor;
}
}  // namespace

// Callers must not count on the old contents: they survive a plain resize but are replaced by
// zeros when the buffer is shrunk.
void resizeWorkBuffer(std::vector<std::uint8_t>& buffer, std::size_t size) {
    if (isMostlyUnused(buffer, size)) {
        // resize never gives memory back, so a new vector of the wanted size takes the place of
        // the old one.
        std::vector<std::uint8_t>(size).swap(buffer);
        return;
    }
    buffer.resize(size);
}

// Unlike resizeWorkBuffer this keeps the first `used` bytes, so it can run while they are still
// needed. A buffer that is not mostly unused keeps its size as well.
void shrinkWorkBuffer(std::vector<std::uint8_t>& buffer, std::size_t used) {
    if (isMostlyUnused(buffer, used)) {
        const auto end =
            buffer.begin() + static_cast<std::ptrdiff_t>(std::min(used, buffer.size()));
        std::vector<std::uint8_t>(buffer.begin(), end).swap(buffer);
    }
}

void seekToBlock(std::istream& stream, std::int64_t offset, std::int64_t id) {
    // A failed earlier read must not make every later block unreadable.
    stream.clear();
    stream.seekg(offset);
    if (!stream.good()) {
        QORV_RAISE_TRACED(CorruptFrameDataError(
            id, describeStreamState("Can't seek to binary header. Current position: ", stream)));
    }
}

// Returns the N 32-bit words stored at offset and leaves the stream at the first byte after them.
template <std::size_t N>
std::array<std::uint32_t, N> readBlockHeader(std::istream& stream, std::int64_t offset,
                                             std::int64_t id) {
    seekToBlock(stream, offset, id);
    std::uint8_t bytes[4 * N];
    stream.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    if (stream.gcount() != static_cast<std::streamsize>(sizeof bytes)) {
        QORV_RAISE_TRACED(CorruptFrameDataError(id, "Error reading binary header."));
    }
    stream.seekg(offset + static_cast<std::int64_t>(sizeof bytes));
    if (!stream.good()) {
        QORV_RAISE_TRACED(CorruptFrameDataError(id, "Error seeking to frame data."));
    }
    std::array<std::uint32_t, N> words{};
    // Copied instead of cast, because the byte array need not be aligned for 32-bit words. The
    // words are taken in the machine's own byte order.
    std::memcpy(words.data(), bytes, sizeof bytes);
    return words;
}

// The template body is in this source file, so a word count used elsewhere needs its instantiation
// here.
template std::array<std::uint32_t, 2> readBlockHeader<2>(std::istream&, std::int64_t, std::int64_t);

namespace {

constexpr std::size_t kBlockHeaderBytes = 3;

// The most the blocks of the one zstd frame at `data` can produce: a raw or RLE block its
// recorded size, a compressed block the frame's largest block size. 0 when the blocks do not lie
// within the bytes (the decompression then reports the fault).
std::uint64_t frameOutputBound(const std::uint8_t* data, std::size_t size) {
    ZSTD_frameHeader header{};
    // A nonzero result means an invalid header or too few bytes for it. Skippable frames hold no
    // content and are refused too.
    if (ZSTD_getFrameHeader(&header, data, size) != 0 || header.frameType != ZSTD_frame) {
        return 0;
    }
    std::uint64_t bound = 0;
    std::size_t at = header.headerSize;
    for (;;) {
        // `at` never passes size, so the subtraction can't wrap around, whereas a sum on the other
        // side might.
        if (size - at < kBlockHeaderBytes) {
            return 0;
        }
        // The three little-endian bytes hold the last-block flag in bit 0, the type in bits 1 and
        // 2 and the size above them. Bytes 45 00 00 (hex) give 69: last block, type 2, size 8, so
        // the bound grows by blockSizeMax and 8 bytes are skipped.
        const std::uint32_t word = std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8 |
                                   std::uint32_t{data[at + 2]} << 16;
        at += kBlockHeaderBytes;
        const bool last = (word & 1u) != 0;
        const std::uint32_t blockSize = word >> 3;
        std::size_t stored = 0;
        switch ((word >> 1) & 3u) {
            case 0:  // raw
                bound += blockSize;
                stored = blockSize;
                break;
            case 1:  // one byte repeated
                bound += blockSize;
                // The recorded size is the length of the run; only the byte to repeat is stored.
                stored = 1;
                break;
            case 2:  // compressed
                bound += header.blockSizeMax;
                stored = blockSize;
                break;
            default:
                return 0;
        }
        if (size - at < stored) {
            return 0;
        }
        at += stored;
        if (last) {
            return bound;
        }
    }
}

[[noreturn]] void raiseDecompressionError(std::int64_t id, const char* name) {
    QORV_RAISE_TRACED(
        CorruptFrameDataError(id, std::string("Error decompressing frame data: ") + name));
}
}  // namespace

// On success output holds exactly the recorded content size. A fault found before decompression
// leaves it untouched, one found during or after it leaves it empty.
void decompressBlock(const std::uint8_t* data, std::size_t size, std::int64_t id,
                     const ZStdDeompressionHandler& handler, std::vector<std::uint8_t>& output) {
    const unsigned long long contentSize = ZSTD_getFrameContentSize(data, size);
    // Unknown and unreadable content sizes are error codes to ZSTD_isError as well.
    if (ZSTD_isError(contentSize)) {
        raiseDecompressionError(id, ZSTD_getErrorName(contentSize));
    }
    if (contentSize > kMaxDecompressedBlockSize) {
        QORV_RAISE_TRACED(CorruptFrameDataError(id, "Maximum decompressed frame size exceeded."));
    }
    // The recorded size is trusted only as far as the frame's blocks can produce it.
    if (contentSize > frameOutputBound(data, size)) {
        raiseDecompressionError(id, ZSTD_getErrorString(ZSTD_error_corruption_detected));
    }
    // Grown to exactly the checked size: the readers that decompress into a buffer without these
    // checks do so only within what it holds.
    if (contentSize > output.capacity()) {
        output.reserve(contentSize);
    }
    resizeWorkBuffer(output, contentSize);
    const std::size_t written =
        ZSTD_decompressDCtx(handler.context(), output.data(), output.size(), data, size);
    if (ZSTD_isError(written)) {
        output.clear();
        raiseDecompressionError(id, ZSTD_getErrorName(written));
    }
    // Fewer bytes than recorded would leave stale or zero bytes at the end of output, so this
    // counts as corruption as well.
    if (written != contentSize) {
        output.clear();
        raiseDecompressionError(id, ZSTD_getErrorString(ZSTD_error_corruption_detected));
    }
}

void readAndDecompress(std::uint32_t size, std::int64_t id, std::istream& stream,
                       const ZStdDeompressionHandler& handler,
                       std::vector<std::uint8_t>& compressed, std::vector<std::uint8_t>& output) {
    // Checked before the buffer grows, so that a wrong size does not cost a large allocation.
    if (!hasBytes(stream, size)) {
        QORV_RAISE_TRACED(CorruptFrameDataError(id, "Error reading frame data."));
    }
    resizeWorkBuffer(compressed, size);
    stream.read(reinterpret_cast<char*>(compressed.data()), size);
    if (stream.gcount() != static_cast<std::streamsize>(size)) {
        QORV_RAISE_TRACED(CorruptFrameDataError(id, "Error reading frame data."));
    }
    decompressBlock(compressed.data(), compressed.size(), id, handler, output);
}

}  // namespace qorv::io::ravo::binary
