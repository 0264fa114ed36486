#pragma once

// Decoding of per-scan (type 1) data: one LZF stream of run-length-coded int32 values per scan.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/CorruptFrameDataError.hpp"
#include "qorv/io/ravo/detail/uimf-decompression/Lzf.hpp"
#include "qorv/io/uimf/InvalidInputStream.hpp"

namespace qorv::io::ravo {

namespace detail {
// The one warning about indices beyond the number of bins, written at most once per flag.
void warnIndexBeyondBins(std::uint32_t index, std::uint32_t numBins);
}  // namespace detail

// `count` little-endian int32 values at `bytes`: non-negative values are intensities of
// consecutive indices, negative values skip indices. Indices at or above numBins are dropped
// (one WARN per flag, then silence).
template <class Callback>
void decodeUimfRle(const std::uint8_t* bytes, std::size_t count,
                   std::optional<std::uint32_t> numBins, std::atomic_flag* warned,
                   Callback& callback) {
    std::uint32_t index = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t v;
        std::memcpy(&v, bytes + 4 * i, sizeof v);
        if (v >= 0) {
            if (numBins && index >= *numBins) {
                if (warned != nullptr && !warned->test_and_set()) {
                    detail::warnIndexBeyondBins(index, *numBins);
                }
            } else {
                callback(index, static_cast<std::uint32_t>(v));
            }
            index += 1;
        } else {
            // Negated in unsigned arithmetic, so INT32_MIN skips 2^31 indices.
            index += 0u - static_cast<std::uint32_t>(v);
        }
    }
}

// Decompresses one type 1 scan into `buffer`, the reader's work buffer, which grows (2 * size +
// 1, capped at maxBufferSize) until the scan fits and keeps its size; returns the number of int32
// values it holds (0 for an empty scan).
inline std::size_t decompressUimfValues(const std::uint8_t* in, std::uint32_t inLength,
                                        std::vector<std::uint8_t>& buffer,
                                        std::uint64_t maxBufferSize, std::int64_t frame,
                                        std::uint32_t scan) {
    if (inLength == 0) {
        return 0;
    }
    for (;;) {
        std::uint64_t n = 0;
        try {
            n = qorv::io::uimf::decompressLzf(in, inLength, buffer.data(), buffer.size());
        } catch (const qorv::io::uimf::InvalidInputStream&) {
            QORV_RAISE_LOCATED(CorruptScanDataError(frame, scan, "Corrupt LZF input stream."));
        }
        if (n > 0) {
            if (n % 4 != 0) {
                QORV_RAISE_LOCATED(CorruptScanDataError(
                    frame, scan, "LZF-decompressed size not a multiple of 4."));
            }
            return static_cast<std::size_t>(n / 4);
        }
        if (buffer.size() >= maxBufferSize) {
            QORV_RAISE_LOCATED(
                CorruptScanDataError(frame, scan, "Maximum decompression-buffer size exceeded."));
        }
        buffer.resize(static_cast<std::size_t>(
            std::min<std::uint64_t>(maxBufferSize, 2 * buffer.size() + 1)));
    }
}

// Decompresses and decodes one type 1 scan through decompressUimfValues and decodeUimfRle.
template <class Callback>
void decompressUimf(const std::uint8_t* in, std::uint32_t inLength, Callback& callback,
                    std::vector<std::uint8_t>& buffer, std::uint64_t maxBufferSize,
                    std::optional<std::uint32_t> numBins, std::atomic_flag* warned,
                    std::int64_t frame, std::uint32_t scan) {
    const std::size_t count =
        decompressUimfValues(in, inLength, buffer, maxBufferSize, frame, scan);
    if (count != 0) {
        decodeUimfRle(buffer.data(), count, numBins, warned, callback);
    }
}

}  // namespace qorv::io::ravo
