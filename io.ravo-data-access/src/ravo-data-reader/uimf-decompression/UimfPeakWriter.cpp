#include "qorv/io/ravo/detail/uimf-decompression/UimfPeakWriter.hpp"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qorv::io::ravo::detail {

namespace {

// One value at a time without branches on the data: every value writes a peak slot, which only
// an intensity keeps. Continues from `index` at value `first` with `peaks` written.
std::size_t writePeaksScalar(const std::uint8_t* values, std::size_t first, std::size_t count,
                             std::uint32_t numBins, std::uint32_t index, std::size_t peaks,
                             std::uint32_t* indices, std::uint32_t* intensities) {
    std::uint32_t beyond = 0;
    for (std::size_t i = first; i < count; ++i) {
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
// to the front and stored whole (room for `count` each covers the slack of a full group).
__attribute__((target("avx512f,popcnt"))) std::size_t writePeaksAvx512(const std::uint8_t* values,
                                                                       std::size_t count,
                                                                       std::uint32_t numBins,
                                                                       std::uint32_t* indices,
                                                                       std::uint32_t* intensities) {
    constexpr std::size_t kLanes = 16;
    const __m512i zero = _mm512_setzero_si512();
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i bins = _mm512_set1_epi32(static_cast<int>(numBins));
    const __m512i lastLane = _mm512_set1_epi32(kLanes - 1);
    __m512i base = zero;  // the running index in every lane
    std::size_t peaks = 0;
    __mmask16 beyond = 0;
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        const __m512i v = _mm512_loadu_si512(values + 4 * i);
        const __mmask16 isPeak = _mm512_cmpge_epi32_mask(v, zero);
        const __m512i step = _mm512_mask_blend_epi32(isPeak, _mm512_sub_epi32(zero, v), one);
        __m512i sum = step;  // inclusive prefix sum, in four shifted additions
        sum = _mm512_add_epi32(sum, _mm512_alignr_epi32(sum, zero, kLanes - 1));
        sum = _mm512_add_epi32(sum, _mm512_alignr_epi32(sum, zero, kLanes - 2));
        sum = _mm512_add_epi32(sum, _mm512_alignr_epi32(sum, zero, kLanes - 4));
        sum = _mm512_add_epi32(sum, _mm512_alignr_epi32(sum, zero, kLanes - 8));
        const __m512i index = _mm512_sub_epi32(_mm512_add_epi32(base, sum), step);
        beyond |= _mm512_mask_cmpge_epu32_mask(isPeak, index, bins);
        _mm512_storeu_si512(indices + peaks, _mm512_maskz_compress_epi32(isPeak, index));
        _mm512_storeu_si512(intensities + peaks, _mm512_maskz_compress_epi32(isPeak, v));
        peaks += static_cast<std::size_t>(__builtin_popcount(isPeak));
        base = _mm512_permutexvar_epi32(lastLane, _mm512_add_epi32(base, sum));
    }
    if (beyond != 0) {
        return kPeakBeyondBins;
    }
    const auto index = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(base)));
    return writePeaksScalar(values, i, count, numBins, index, peaks, indices, intensities);
}

#pragma GCC diagnostic pop

using PeakWriter = std::size_t (*)(const std::uint8_t*, std::size_t, std::uint32_t, std::uint32_t*,
                                   std::uint32_t*);

PeakWriter bestPeakWriter() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("popcnt")) {
        return writePeaksAvx512;
    }
    return writeUimfPeaksPortably;
}

#endif

}  // namespace

std::size_t writeUimfPeaksPortably(const std::uint8_t* values, std::size_t count,
                                   std::uint32_t numBins, std::uint32_t* indices,
                                   std::uint32_t* intensities) {
    return writePeaksScalar(values, 0, count, numBins, 0, 0, indices, intensities);
}

std::size_t writeUimfPeaks(const std::uint8_t* values, std::size_t count, std::uint32_t numBins,
                           std::uint32_t* indices, std::uint32_t* intensities) {
#if defined(__x86_64__)
    static const PeakWriter writer = bestPeakWriter();
    return writer(values, count, numBins, indices, intensities);
#else
    return writeUimfPeaksPortably(values, count, numBins, indices, intensities);
#endif
}

}  // namespace qorv::io::ravo::detail
