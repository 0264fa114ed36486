#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace qorv::io::ravo::detail {

// Returned by writeUimfPeaks when a peak's index is at or above the number of bins.
inline constexpr std::size_t kPeakBeyondBins = std::numeric_limits<std::size_t>::max();

// Decodes `count` run-length values at `values` (little-endian int32, as decodeUimfRle reads
// them) into the peaks' indices at `indices` and their intensities at `intensities`, room for
// `count` values each, and returns the number of peaks. Several values at a time where the
// processor allows. When a peak's index is at or above `numBins`, returns kPeakBeyondBins and
// leaves what it wrote undefined: such peaks are dropped with a warning, which decodeUimfRle
// does.
std::size_t writeUimfPeaks(const std::uint8_t* values, std::size_t count, std::uint32_t numBins,
                           std::uint32_t* indices, std::uint32_t* intensities);
// The same one value at a time, on any processor.
std::size_t writeUimfPeaksPortably(const std::uint8_t* values, std::size_t count,
                                   std::uint32_t numBins, std::uint32_t* indices,
                                   std::uint32_t* intensities);

}  // namespace qorv::io::ravo::detail
