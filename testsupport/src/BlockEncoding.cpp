/*
 * Encodes scans and spectra into three binary block layouts, each opening with two 32-bit header
 * words. Type 1 compresses each scan separately with LZF behind an offset table, type 2 compresses
 * all scans together as zstd byte planes, and type 3 joins an optional line part and an optional
 * profile part, each its own zstd frame. Header words are written least significant byte first,
 * whatever the host's order.
 */
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#include <lzf.h>
#include <zstd.h>

#include "qorv/test/BlockEncoding.hpp"

namespace qorv::test {

namespace {

// Shifting fixes the byte order: 0x01020304 is appended as 04 03 02 01.
void appendWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(word >> shift));
    }
}

// Copies the values' memory as it is, so the result has the host's byte order and T must be
// trivially copyable.
template <class T>
void appendRaw(std::vector<std::uint8_t>& out, const std::vector<T>& values) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(values.data());
    out.insert(out.end(), bytes, bytes + values.size() * sizeof(T));
}

// Overwrites four bytes that must already exist; it never grows the vector.
void putWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

}  // namespace

// Groups bytes by significance, lowest first, which puts similar bytes together for the
// compressor: {0x01020304, 0x0A0B0C0D} becomes 04 0D 03 0C 02 0B 01 0A.
std::vector<std::uint8_t> toBytePlanes(const std::vector<std::uint32_t>& values) {
    const std::size_t n = values.size();
    std::vector<std::uint8_t> planes(4 * n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t b = 0; b < 4; ++b) {
            planes[b * n + i] = static_cast<std::uint8_t>(values[i] >> (8 * b));
        }
    }
    return planes;
}

std::vector<std::uint8_t> zstdCompress(const std::vector<std::uint8_t>& bytes,
                                       bool recordContentSize) {
    std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), &ZSTD_freeCCtx);
    // With the flag off, the frame header omits the decompressed size, so a reader has to find it
    // out another way.
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_contentSizeFlag, recordContentSize ? 1 : 0);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, 3);
    std::vector<std::uint8_t> out(ZSTD_compressBound(bytes.size()));
    const std::size_t n =
        ZSTD_compress2(context.get(), out.data(), out.size(), bytes.data(), bytes.size());
    if (ZSTD_isError(n)) {
        throw std::runtime_error(std::string("zstd compression failed: ") + ZSTD_getErrorName(n));
    }
    out.resize(n);
    return out;
}

std::vector<std::uint8_t> lzfCompress(const std::vector<std::uint8_t>& bytes) {
    // lzf_compress returns 0 when the output does not fit. Data that does not compress grows
    // slightly, and this size leaves ample room for that.
    std::vector<std::uint8_t> out(bytes.size() * 2 + 64);
    const unsigned int n = lzf_compress(bytes.data(), static_cast<unsigned int>(bytes.size()),
                                        out.data(), static_cast<unsigned int>(out.size()));
    if (n == 0) {
        throw std::runtime_error("LZF compression failed");
    }
    out.resize(n);
    return out;
}

// A negative value skips that many empty indices, and any other value is the intensity at the
// current index. Peaks (3, 10), (4, 7) and (9, 2) become -3, 10, 7, -4, 2.
std::vector<std::int32_t> encodeUimfRle(const ScanPeaks& peaks) {
    // The longest skip is 2^31, because its negative is the lowest int32. A gap of 3000000000 is
    // split into -2147483648 and -852516352.
    constexpr std::uint64_t kMaxSkip = std::uint64_t{1} << 31;
    std::vector<std::int32_t> values;
    std::uint64_t cursor = 0;
    for (const Peak& peak : peaks) {
        // The cursor is already one past the previous peak, so this rejects duplicates as well as
        // descending indices.
        if (peak.index < cursor) {
            throw std::invalid_argument("type 1 scans need strictly ascending indices");
        }
        if (peak.intensity > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
            throw std::invalid_argument("type 1 intensities must fit int32");
        }
        for (std::uint64_t gap = peak.index - cursor; gap > 0;) {
            const std::uint64_t skip = gap < kMaxSkip ? gap : kMaxSkip;
            values.push_back(static_cast<std::int32_t>(-static_cast<std::int64_t>(skip)));
            gap -= skip;
        }
        values.push_back(static_cast<std::int32_t>(peak.intensity));
        // Widening before the addition keeps the highest 32-bit index from wrapping the cursor to
        // 0.
        cursor = std::uint64_t{peak.index} + 1;
    }
    return values;
}

std::vector<std::uint8_t> encodeType1Block(const std::vector<ScanPeaks>& scans) {
    const auto numScans = static_cast<std::uint32_t>(scans.size());
    std::vector<std::uint8_t> block;
    appendWord(block, 0);
    appendWord(block, numScans);
    const std::size_t offsetsAt = block.size();
    // Reserves one offset per scan plus an end offset. With two scans the table takes bytes 8 to
    // 19 and the first scan starts at 20.
    block.resize(block.size() + 4 * (std::size_t{numScans} + 1));
    for (std::uint32_t i = 0; i < numScans; ++i) {
        putWord(block, offsetsAt + 4 * i, static_cast<std::uint32_t>(block.size()));
        const auto values = encodeUimfRle(scans[i]);
        // An empty scan adds no bytes, so its offset equals the next one. It also must not reach
        // lzfCompress, which would throw on empty input.
        if (!values.empty()) {
            std::vector<std::uint8_t> raw;
            appendRaw(raw, values);
            const auto compressed = lzfCompress(raw);
            block.insert(block.end(), compressed.begin(), compressed.end());
        }
    }
    // The closing entry is the block's end, so scan i always spans from entry i to entry i + 1.
    putWord(block, offsetsAt + 4 * std::size_t{numScans}, static_cast<std::uint32_t>(block.size()));
    return block;
}

std::vector<std::uint8_t> encodeType2Block(const std::vector<ScanPeaks>& scans,
                                           bool recordContentSize) {
    const auto numScans = static_cast<std::uint32_t>(scans.size());
    std::vector<std::uint32_t> values(numScans);
    if (numScans > 0) {
        values[0] = numScans;
    }
    // The leading words hold the scan count and then twice the peak count of each scan but the
    // last, whose length follows from what remains. Scans {(5, 10), (8, 20)} and {(2, 7)} give 2,
    // 4, 6, 10, 3, 20, 3, 7.
    for (std::uint32_t s = 0; s < numScans; ++s) {
        if (s + 1 < numScans) {
            values[s + 1] = static_cast<std::uint32_t>(2 * scans[s].size());
        }
        std::uint32_t previous = 0;
        bool first = true;
        for (const Peak& peak : scans[s]) {
            // Steps wrap around in 32 bits, so any index order round-trips.
            values.push_back(first ? peak.index + 1 : peak.index - previous);
            values.push_back(peak.intensity);
            previous = peak.index;
            first = false;
        }
    }
    return encodeType2BlockOfValues(values, numScans, recordContentSize);
}

// The header takes numScans as given, without comparing it with the values. The stored size
// includes the 8 header bytes.
std::vector<std::uint8_t> encodeType2BlockOfValues(const std::vector<std::uint32_t>& values,
                                                   std::uint32_t numScans, bool recordContentSize) {
    const auto compressed = zstdCompress(toBytePlanes(values), recordContentSize);
    std::vector<std::uint8_t> block;
    appendWord(block, static_cast<std::uint32_t>(compressed.size() + 8));
    appendWord(block, numScans);
    block.insert(block.end(), compressed.begin(), compressed.end());
    return block;
}

// Has no zstd frame at all, unlike a type 2 block of empty scans, which still carries a compressed
// count table.
std::vector<std::uint8_t> encodeType2HeaderOnlyBlock(std::uint32_t numScans) {
    std::vector<std::uint8_t> block;
    appendWord(block, 8);
    appendWord(block, numScans);
    return block;
}

std::vector<std::uint8_t> encodeType3Block(const TestSpectrum& spectrum, bool hasLineSpectra,
                                           bool withWidths, bool hasProfileSpectra) {
    std::vector<std::uint8_t> line;
    // A spectrum without positions gets a line part of length 0 rather than a compressed empty
    // one. The profile part depends on its flag alone, so an empty profile still yields a zstd
    // frame.
    if (hasLineSpectra && !spectrum.positions.empty()) {
        std::vector<std::uint8_t> raw;
        // The arrays follow one another whole, not interleaved per peak.
        appendRaw(raw, spectrum.positions);
        appendRaw(raw, spectrum.intensities);
        if (withWidths) {
            appendRaw(raw, spectrum.widths);
        }
        line = zstdCompress(raw);
    }
    std::vector<std::uint8_t> profile;
    if (hasProfileSpectra) {
        profile = zstdCompress(toBytePlanes(spectrum.profile));
    }
    std::vector<std::uint8_t> block;
    appendWord(block, static_cast<std::uint32_t>(8 + line.size() + profile.size()));
    // The line part's length tells where the profile starts: at 8 plus this value.
    appendWord(block, static_cast<std::uint32_t>(line.size()));
    block.insert(block.end(), line.begin(), line.end());
    block.insert(block.end(), profile.begin(), profile.end());
    return block;
}

}  // namespace qorv::test
