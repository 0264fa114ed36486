#include "IntensityScaleAvx512.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qorv::io::ravo::detail {

#if defined(__x86_64__)

namespace {

// GCC 12 takes the undefined upper lanes inside some AVX-512 intrinsics for uninitialised data.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// The unsigned values convert to double exactly; the product and the sum are rounded each on
// its own (explicit rounding, so that they never fuse into one multiply-add); the 64-bit
// truncation gives the integer-indefinite value, whose low bits are 0, for results outside its
// range and NaN, as normalizeIntensity does; its low 32 bits are the result.
__attribute__((always_inline, target("avx512f,avx512dq,avx512vl"))) inline void scaleEights(
    const std::uint8_t* from, std::size_t count, std::uint8_t* to, __m512d factor, __m512d offset) {
    constexpr int kRound = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
    for (std::size_t i = 0; i < count; i += 8) {
        const auto lanes = static_cast<__mmask8>(i + 8 <= count ? 0xFFu : (1u << (count - i)) - 1u);
        const __m256i values = _mm256_maskz_loadu_epi32(lanes, from + 4 * i);
        const __m512d x = _mm512_add_round_pd(
            _mm512_mul_round_pd(_mm512_cvtepu32_pd(values), factor, kRound), offset, kRound);
        _mm256_mask_storeu_epi32(
            to + 4 * i, lanes,
            _mm512_cvtepi64_epi32(_mm512_cvtt_roundpd_epi64(x, _MM_FROUND_NO_EXC)));
    }
}

__attribute__((target("avx512f,avx512dq,avx512vl"))) void scaleRun(const std::uint8_t* from,
                                                                   std::size_t count,
                                                                   std::uint8_t* to, double factor,
                                                                   double offset) {
    scaleEights(from, count, to, _mm512_set1_pd(factor), _mm512_set1_pd(offset));
}

// Per scan its indices copied sixteen at a time, then its intensities scaled.
__attribute__((target("avx512f,avx512dq,avx512vl"))) void scaleScans(const std::uint32_t* values,
                                                                     const std::uint32_t* counts,
                                                                     std::size_t scans,
                                                                     std::uint8_t* out,
                                                                     double factor, double offset) {
    const __m512d f = _mm512_set1_pd(factor);
    const __m512d o = _mm512_set1_pd(offset);
    for (std::size_t k = 0; k < scans; ++k) {
        const std::size_t peaks = counts[k];
        for (std::size_t i = 0; i < peaks; i += 16) {
            const auto lanes =
                static_cast<__mmask16>(i + 16 <= peaks ? 0xFFFFu : (1u << (peaks - i)) - 1u);
            _mm512_mask_storeu_epi32(out + 4 * i, lanes,
                                     _mm512_maskz_loadu_epi32(lanes, values + i));
        }
        scaleEights(reinterpret_cast<const std::uint8_t*>(values + peaks), peaks, out + 4 * peaks,
                    f, o);
        values += 2 * peaks;
        out += 8 * peaks;
    }
}

#pragma GCC diagnostic pop

}  // namespace

std::size_t copyScaledIntensitiesAvx512(const std::uint8_t* from, std::size_t count,
                                        std::uint8_t* to, double factor, double offset) {
    scaleRun(from, count, to, factor, offset);
    return count;
}

void copyScaledScansAvx512(const std::uint32_t* values, const std::uint32_t* counts,
                           std::size_t scans, std::uint8_t* out, double factor, double offset) {
    scaleScans(values, counts, scans, out, factor, offset);
}

#else

std::size_t copyScaledIntensitiesAvx512(const std::uint8_t*, std::size_t, std::uint8_t*, double,
                                        double) {
    return 0;
}

void copyScaledScansAvx512(const std::uint32_t*, const std::uint32_t*, std::size_t, std::uint8_t*,
                           double, double) {}

#endif

}  // namespace qorv::io::ravo::detail
