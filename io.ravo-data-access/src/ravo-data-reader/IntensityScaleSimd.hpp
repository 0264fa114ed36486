#pragma once

// Several intensities at a time through normalizeIntensity's arithmetic, shared by the in-place
// scaling and the decoders that scale while the intensities are in registers.
//
// A lane is exact while its result lies in the int32 range, where the 32-bit truncation gives the
// low bits of the 64-bit one. The SSE2 functions check every result and report a group with one
// beyond it (or NaN), which is then done the scalar way; the AVX2 functions take intensities up to
// a bound that keeps every result in range (ExactBound), and the callers do larger ones the scalar
// way. Products and sums are rounded one at a time as in the scalar form: the AVX2 functions are
// compiled for AVX2 alone, without FMA, so nothing can be fused.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "qorv/io/ravo/detail/IntensityScale.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define QORV_TARGET_AVX2 __attribute__((target("avx2")))
#define QORV_INLINE_AVX2 __attribute__((target("avx2"), always_inline)) inline
#endif

namespace qorv::io::ravo::detail::simd {

// Stored uint32 intensities, read as signed lanes, as doubles: values from 2^31 come out 2^32
// low and get it back.
struct Limits {
    static constexpr double kTwo32 = 4294967296.0;
    static constexpr double kLow = -2147483648.0;
    static constexpr double kHigh = 2147483648.0;
};

#if defined(__SSE2__)
struct Sse2Scale {
    __m128d factor, offset, two32, low, high, zero;
};

inline Sse2Scale sse2Scale(const IntensityScale& scale) {
    return {_mm_set1_pd(scale.factor), _mm_set1_pd(scale.offset),  _mm_set1_pd(Limits::kTwo32),
            _mm_set1_pd(Limits::kLow), _mm_set1_pd(Limits::kHigh), _mm_setzero_pd()};
}

// The two low lanes of `values` scaled into the two low lanes of the result; clears bits of
// `inRange` (3 when both are exact).
inline __m128i scaleTwo(const Sse2Scale& s, __m128i values, int& inRange) {
    __m128d x = _mm_cvtepi32_pd(values);
    x = _mm_add_pd(x, _mm_and_pd(_mm_cmplt_pd(x, s.zero), s.two32));
    x = _mm_add_pd(_mm_mul_pd(x, s.factor), s.offset);
    inRange &= _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(x, s.low), _mm_cmplt_pd(x, s.high)));
    return _mm_cvttpd_epi32(x);
}

// Four intensities; `exact` false when one of them must go the scalar way.
inline __m128i scaleFour(const Sse2Scale& s, __m128i values, bool& exact) {
    int inRange = 3;
    const __m128i first = scaleTwo(s, values, inRange);
    const __m128i second = scaleTwo(s, _mm_srli_si128(values, 8), inRange);
    exact = inRange == 3;
    return _mm_unpacklo_epi64(first, second);
}
#endif

// The largest stored intensity whose scaled value the vectors give exactly without checking it:
// its result, and those of all smaller intensities, lie in [0, 2^31) with room to spare for the
// rounding of the product. 0 with `usable` false for a scale that can give negative or undefined
// results (a negative or non-finite factor, an offset outside [0, 2^30)), whose intensities are
// checked lane by lane instead.
struct ExactBound {
    std::uint32_t largest = 0;
    bool usable = false;
};

inline ExactBound exactBound(const IntensityScale& scale) {
    constexpr double kMargin = 2048.0;
    constexpr double kLargestOffset = 1073741824.0;
    constexpr double kLargestSigned = 2147483647.0;
    const double f = scale.factor;
    const double o = scale.offset;
    if (!(f >= 0.0 && f <= std::numeric_limits<double>::max() && o >= 0.0 && o < kLargestOffset)) {
        return {};
    }
    const double room = Limits::kHigh - kMargin - o;
    const double largest = f == 0.0 ? kLargestSigned : std::min(kLargestSigned, room / f);
    return {static_cast<std::uint32_t>(largest), true};
}

#if defined(__x86_64__)
struct Avx2Scale {
    __m256d factor, offset;
    __m256i largest;  // the exact bound in every lane
};

QORV_INLINE_AVX2 Avx2Scale avx2Scale(const IntensityScale& scale, const ExactBound& bound) {
    return {_mm256_set1_pd(scale.factor), _mm256_set1_pd(scale.offset),
            _mm256_set1_epi32(static_cast<int>(bound.largest))};
}

QORV_INLINE_AVX2 __m128i scaleFourWithin(const Avx2Scale& s, __m128i values) {
    return _mm256_cvttpd_epi32(
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(values), s.factor), s.offset));
}

// Eight intensities, every one at most the exact bound.
QORV_INLINE_AVX2 __m256i scaleEight(const Avx2Scale& s, __m256i values) {
    const __m128i first = scaleFourWithin(s, _mm256_castsi256_si128(values));
    const __m128i second = scaleFourWithin(s, _mm256_extracti128_si256(values, 1));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
}

// Whether every lane of `values` is at most the exact bound.
QORV_INLINE_AVX2 bool withinBound(const Avx2Scale& s, __m256i values) {
    const __m256i within = _mm256_cmpeq_epi32(_mm256_max_epu32(values, s.largest), s.largest);
    return _mm256_movemask_epi8(within) == -1;
}
#endif

}  // namespace qorv::io::ravo::detail::simd
