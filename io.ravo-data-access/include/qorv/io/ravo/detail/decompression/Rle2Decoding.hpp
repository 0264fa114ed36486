#pragma once

#include <cstdint>
#include <vector>

#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/CorruptFrameDataError.hpp"
#include "qorv/io/ravo/detail/decompression/BytePlanes.hpp"

namespace qorv::io::ravo::decoding {

// Decodes the (index step, intensity) pairs [first, last) of a decompressed type 2 frame: the
// running sum of the steps minus 1 is each peak's index. CorruptScanDataError for an odd number
// of entries or a range outside the frame.
template <class Callback>
void decodeRLE2(const std::vector<std::uint8_t>& frameData, std::uint32_t first, std::uint32_t last,
                Callback& callback, std::int64_t frame, std::uint32_t scan) {
    if ((last - first) % 2 != 0) {
        QORV_RAISE_LOCATED(CorruptScanDataError(
            frame, scan, "number of decompressed entries not an even number."));
    }
    if (first >= last) {
        return;
    }
    const binary::BytePlanes values(frameData);
    if (last > values.size()) {
        QORV_RAISE_LOCATED(
            CorruptScanDataError(frame, scan, "scan entries exceed the decompressed frame."));
    }
    std::uint32_t index = 0;
    for (std::uint32_t i = first; i < last; i += 2) {
        index += values[i];
        callback(index - 1, values[i + 1]);
    }
}

}  // namespace qorv::io::ravo::decoding
