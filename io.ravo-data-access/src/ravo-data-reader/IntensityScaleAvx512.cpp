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
__attribute__((target("avx512f,avx512dq,avx512vl"))) std::size_t scaleEights(
    const std::uint8_t* from, std::size_t count, std::uint8_t* to, double factor, double offset) {
    constexpr int kRound = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
    const __m512d f = _mm512_set1_pd(factor);
    const __m512d o = _mm512_set1_pd(offset);
    for (std::size_t i = 0; i < count; i += 8) {
        const auto lanes = static_cast<__mmask8>(i + 8 <= count ? 0xFFu : (1u << (count - i)) - 1u);
        const __m256i values = _mm256_maskz_loadu_epi32(lanes, from + 4 * i);
        const __m512d x = _mm512_add_round_pd(
            _mm512_mul_round_pd(_mm512_cvtepu32_pd(values), f, kRound), o, kRound);
        _mm256_mask_storeu_epi32(
            to + 4 * i, lanes,
            _mm512_cvtepi64_epi32(_mm512_cvtt_roundpd_epi64(x, _MM_FROUND_NO_EXC)));
    }
    return count;
}

#pragma GCC diagnostic pop

bool hasAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vl");
}

}  // namespace

std::size_t copyScaledIntensitiesAvx512(const std::uint8_t* from, std::size_t count,
                                        std::uint8_t* to, double factor, double offset) {
    static const bool available = hasAvx512();
    return available ? scaleEights(from, count, to, factor, offset) : 0;
}

#else

std::size_t copyScaledIntensitiesAvx512(const std::uint8_t*, std::size_t, std::uint8_t*, double,
                                        double) {
    return 0;
}

#endif

}  // namespace qorv::io::ravo::detail
