#include "qorv/io/ravo/detail/decompression/BinaryBlock.hpp"

#include <cstring>
#include <string>

#include <zstd_errors.h>

#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/CorruptFrameDataError.hpp"
#include "qorv/io/ravo/detail/decompression/BlockLimits.hpp"

namespace qorv::io::ravo::binary {

ZStdDeompressionHandler::ZStdDeompressionHandler() : context_(ZSTD_createDCtx()) {
    if (!context_) {
        throw std::bad_alloc();
    }
}

std::string describeStreamState(const char* prefix, std::istream& stream) {
    // The flags first: asking for the position may change them.
    const bool good = stream.good(), eof = stream.eof(), fail = stream.fail(), bad = stream.bad();
    const std::int64_t position = fail ? -1 : static_cast<std::int64_t>(stream.tellg());
    // Built without a stream: error texts never touch the shared locale's caches.
    const auto flag = [](bool set) { return set ? "1" : "0"; };
    return prefix + std::to_string(position) + ". Error flags: good: " + flag(good) + ", eof " +
           flag(eof) + ", fail " + flag(fail) + ", bad " + flag(bad);
}

std::int64_t remainingBytes(std::istream& stream) {
    const std::istream::pos_type here = stream.tellg();
    if (here == std::istream::pos_type(-1)) {
        return -1;
    }
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(here);
    if (end == std::istream::pos_type(-1) || !stream.good()) {
        stream.clear();
        stream.seekg(here);
        return -1;
    }
    return static_cast<std::int64_t>(end - here);
}

template <std::size_t N>
std::array<std::uint32_t, N> readBlockHeader(std::istream& stream, std::int64_t offset,
                                             std::int64_t id) {
    // A failed earlier read must not make every later block unreadable.
    stream.clear();
    stream.seekg(offset);
    if (!stream.good()) {
        QORV_RAISE_TRACED(CorruptFrameDataError(
            id, describeStreamState("Can't seek to binary header. Current position: ", stream)));
    }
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
    std::memcpy(words.data(), bytes, sizeof bytes);
    return words;
}

template std::array<std::uint32_t, 2> readBlockHeader<2>(std::istream&, std::int64_t, std::int64_t);

namespace {
[[noreturn]] void raiseDecompressionError(std::int64_t id, const char* name) {
    QORV_RAISE_TRACED(
        CorruptFrameDataError(id, std::string("Error decompressing frame data: ") + name));
}
}  // namespace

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
    output.resize(contentSize);
    const std::size_t written =
        ZSTD_decompressDCtx(handler.context(), output.data(), output.size(), data, size);
    if (ZSTD_isError(written)) {
        output.clear();
        raiseDecompressionError(id, ZSTD_getErrorName(written));
    }
    if (written != contentSize) {
        output.clear();
        raiseDecompressionError(id, ZSTD_getErrorString(ZSTD_error_corruption_detected));
    }
}

void readAndDecompress(std::uint32_t size, std::int64_t id, std::istream& stream,
                       const ZStdDeompressionHandler& handler,
                       std::vector<std::uint8_t>& compressed, std::vector<std::uint8_t>& output) {
    const std::int64_t available = remainingBytes(stream);
    if (available >= 0 && size > available) {
        QORV_RAISE_TRACED(CorruptFrameDataError(id, "Error reading frame data."));
    }
    compressed.resize(size);
    stream.read(reinterpret_cast<char*>(compressed.data()), size);
    if (stream.gcount() != static_cast<std::streamsize>(size)) {
        QORV_RAISE_TRACED(CorruptFrameDataError(id, "Error reading frame data."));
    }
    decompressBlock(compressed.data(), compressed.size(), id, handler, output);
}

}  // namespace qorv::io::ravo::binary
