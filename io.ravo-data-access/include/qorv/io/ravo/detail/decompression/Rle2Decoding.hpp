#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/CorruptFrameDataError.hpp"
#include "qorv/io/ravo/detail/IntensityScale.hpp"
#include "qorv/io/ravo/detail/SimdPath.hpp"
#include "qorv/io/ravo/detail/decompression/BytePlanes.hpp"

namespace qorv::io::ravo::decoding {

// Checks the (index step, intensity) pairs [first, last) of a decompressed type 2 frame and
// returns their number. CorruptScanDataError for an odd number of entries or a range outside
// the frame.
inline std::uint32_t checkRLE2Scan(const binary::BytePlanes& values, std::uint32_t first,
                                   std::uint32_t last, std::int64_t frame, std::uint32_t scan) {
    if ((last - first) % 2 != 0) {
        QORV_RAISE_LOCATED(CorruptScanDataError(
            frame, scan, "number of decompressed entries not an even number."));
    }
    if (first >= last) {
        return 0;
    }
    if (last > values.size()) {
        QORV_RAISE_LOCATED(
            CorruptScanDataError(frame, scan, "scan entries exceed the decompressed frame."));
    }
    return (last - first) / 2;
}

// Decodes the (index step, intensity) pairs [first, last) of a decompressed type 2 frame: the
// running sum of the steps minus 1 is each peak's index. CorruptScanDataError for an odd number
// of entries or a range outside the frame.
template <class Callback>
void decodeRLE2(const std::vector<std::uint8_t>& frameData, std::uint32_t first, std::uint32_t last,
                Callback& callback, std::int64_t frame, std::uint32_t scan) {
    const binary::BytePlanes values(frameData);
    if (checkRLE2Scan(values, first, last, frame, scan) == 0) {
        return;
    }
    std::uint32_t index = 0;
    for (std::uint32_t i = first; i < last; i += 2) {
        index += values[i];
        callback(index - 1, values[i + 1]);
    }
}

// Writes ranges of one decompressed frame as writeRLE2Scan does, the path and the scale's
// constants chosen once for all of them.
class Rle2ScanWriter {
  public:
    Rle2ScanWriter(const binary::BytePlanes& values, const detail::IntensityScale& scale,
                   detail::SimdPath path = detail::widestSimdPath());
    void operator()(std::uint32_t first, std::uint32_t last, std::uint8_t* indices,
                    std::uint8_t* intensities) const;

  private:
    enum class Kernel { Baseline, Stored, Scaled };
    binary::BytePlanes values_;
    detail::IntensityScale scale_;
    detail::SimdPath path_;
    Kernel kernel_ = Kernel::Baseline;
    std::uint32_t largestExact_ = 0;  // of the scaled kernel
};

// As decodeRLE2 for a range that checkRLE2Scan accepted, without a call per peak: the indices go
// to `indices` and the intensities, scaled by `scale`, to `intensities`, as consecutive 32-bit
// values in the machine's byte order (the destinations need no alignment). `path` must be one
// the processor runs.
void writeRLE2Scan(const binary::BytePlanes& values, std::uint32_t first, std::uint32_t last,
                   std::uint8_t* indices, std::uint8_t* intensities,
                   const detail::IntensityScale& scale,
                   detail::SimdPath path = detail::widestSimdPath());

// Writes the layout of scans [scanBegin, scanEnd) of a decompressed type 2 block, which were
// checked: their peak counts from `counts` on, their indices and intensities from `body` on. The
// block gives data() and entries(scan) as OvdFrameReader does.
template <class Block>
void writeRLE2ScanRun(const Block& block, std::uint32_t scanBegin, std::uint32_t scanEnd,
                      std::uint8_t* counts, std::uint8_t* body,
                      const detail::IntensityScale& scale) {
    const Rle2ScanWriter write(binary::BytePlanes(block.data()), scale);
    for (std::uint32_t scan = scanBegin; scan < scanEnd; ++scan) {
        const auto [first, last] = block.entries(scan);
        const std::uint32_t peaks = first < last ? (last - first) / 2 : 0;
        std::memcpy(counts, &peaks, sizeof peaks);
        counts += sizeof peaks;
        if (peaks != 0) {
            write(first, last, body, body + 4 * std::size_t{peaks});
            body += 8 * std::size_t{peaks};
        }
    }
}

}  // namespace qorv::io::ravo::decoding
