#include "qorv/io/ravo/detail/uimf-decompression/UimfPeakWriter.hpp"

#include <cstring>

#include "qorv/io/ravo/detail/SimdPath.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qorv::io::ravo::detail {

namespace {

// One value at a time without branches on the data: every value writes a peak slot, which only
// an intensity keeps.
std::size_t writePeaksScalar(const std::uint8_t* values, std::size_t count, std::uint32_t numBins,
                             std::uint32_t* indices, std::uint32_t* intensities) {
    std::uint32_t index = 0;
    std::size_t peaks = 0;
    std::uint32_t beyond = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t v;
        std::memcpy(&v, values + 4 * i, sizeof v);
        const auto value = static_cast<std::uint32_t>(v);
        const std::uint32_t isPeak = value >> 31 ^ 1u;
        indices[peaks] = index;
        intensities[peaks] = value;
        beyond |= isPeak & static_cast<std::uint32_t>(index >= numBins);
        peaks += isPeak;
        // An intensity advances by one, a skip by its magnitude (unsigned, so INT32_MIN skips
        // 2^31).
        index += isPeak != 0 ? 1u : 0u - value;
    }
    return beyond != 0 ? kPeakBeyondBins : peaks;
}

#if defined(__x86_64__)

// GCC 12 takes the undefined upper lanes inside some AVX-512 intrinsics for uninitialised data.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Sixteen values at a time: each value's index is the scan's running index plus the exclusive
// prefix sum of the steps before it in the group; the intensities and their indices are packed
// to the front and stored under a mask of as many lanes; the last group, of fewer values, is
// loaded under a mask too.
__attribute__((target("avx512f,avx512bw,popcnt"))) std::size_t writePeaksAvx512(
    const std::uint8_t* values, std::size_t count, std::uint32_t numBins, std::uint32_t* indices,
    std::uint32_t* intensities) {
    constexpr std::size_t kLanes = 16;
    const __m512i zero = _mm512_setzero_si512();
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i bins = _mm512_set1_epi32(static_cast<int>(numBins));
    const __m512i lastLane = _mm512_set1_epi32(kLanes - 1);
    // For 128-bit lane k, the last value of lane k - 1, k - 2 and k - 3.
    const __m512i laneTotal1 = _mm512_set_epi32(11, 11, 11, 11, 7, 7, 7, 7, 3, 3, 3, 3, 0, 0, 0, 0);
    const __m512i laneTotal2 = _mm512_set_epi32(7, 7, 7, 7, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i laneTotal3 = _mm512_set_epi32(3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    __m512i base = zero;  // the running index in every lane
    std::size_t peaks = 0;
    __mmask16 beyond = 0;
    for (std::size_t i = 0; i < count; i += kLanes) {
        const bool whole = i + kLanes <= count;
        const auto present = static_cast<__mmask16>(whole ? 0xFFFFu : (1u << (count - i)) - 1u);
        const __m512i v = _mm512_maskz_loadu_epi32(present, values + 4 * i);
        const __mmask16 isPeak = _mm512_mask_cmpge_epi32_mask(present, v, zero);
        const __m512i step = _mm512_mask_blend_epi32(isPeak, _mm512_sub_epi32(zero, v), one);
        // Inclusive prefix sum: within each 128-bit lane by two byte shifts, then each lane adds
        // the totals of the lanes below it (fewer cross-lane shuffles than four alignments).
        __m512i sum = _mm512_add_epi32(step, _mm512_bslli_epi128(step, 4));
        sum = _mm512_add_epi32(sum, _mm512_bslli_epi128(sum, 8));
        __m512i below = _mm512_maskz_permutexvar_epi32(0xFFF0, laneTotal1, sum);
        below = _mm512_add_epi32(below, _mm512_maskz_permutexvar_epi32(0xFF00, laneTotal2, sum));
        below = _mm512_add_epi32(below, _mm512_maskz_permutexvar_epi32(0xF000, laneTotal3, sum));
        sum = _mm512_add_epi32(sum, below);
        // Only the running index carries from group to group: one addition.
        const __m512i index = _mm512_add_epi32(base, _mm512_sub_epi32(sum, step));
        beyond |= _mm512_mask_cmpge_epu32_mask(isPeak, index, bins);
        const auto found = static_cast<unsigned>(__builtin_popcount(isPeak));
        const auto written = static_cast<__mmask16>((1u << found) - 1u);
        _mm512_mask_storeu_epi32(indices + peaks, written,
                                 _mm512_maskz_compress_epi32(isPeak, index));
        _mm512_mask_storeu_epi32(intensities + peaks, written,
                                 _mm512_maskz_compress_epi32(isPeak, v));
        peaks += found;
        base = _mm512_add_epi32(base, _mm512_permutexvar_epi32(lastLane, sum));
    }
    return beyond != 0 ? kPeakBeyondBins : peaks;
}

#pragma GCC diagnostic pop

#endif

}  // namespace

std::size_t writeUimfPeaksPortably(const std::uint8_t* values, std::size_t count,
                                   std::uint32_t numBins, std::uint32_t* indices,
                                   std::uint32_t* intensities) {
    return writePeaksScalar(values, count, numBins, indices, intensities);
}

std::size_t writeUimfPeaks(const std::uint8_t* values, std::size_t count, std::uint32_t numBins,
                           std::uint32_t* indices, std::uint32_t* intensities) {
#if defined(__x86_64__)
    if (widestSimdPath() == SimdPath::Avx512) {
        return writePeaksAvx512(values, count, numBins, indices, intensities);
    }
#endif
    return writeUimfPeaksPortably(values, count, numBins, indices, intensities);
}

}  // namespace qorv::io::ravo::detail
