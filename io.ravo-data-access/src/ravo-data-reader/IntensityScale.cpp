#include "qorv/io/ravo/detail/IntensityScale.hpp"

#include "IntensityScaleAvx512.hpp"

#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qorv::io::ravo::detail {

namespace {
constexpr double kRoundingOffset = 0.5;
constexpr double kReferenceAccumulationTime = 100.0;  // milliseconds
}  // namespace

bool scalesIntensities(NormalizationType type) {
    switch (type) {
        case NormalizationType::None:
            return false;
        case NormalizationType::DutyCycle:
        case NormalizationType::DutyCycleRounded:
        case NormalizationType::AccumulationTime100ms:
            return true;
        default:
            throw std::runtime_error("decodeScanRange() : Unknown NormalizationType");
    }
}

IntensityScale IntensityScale::of(NormalizationType type, double accumulationTime,
                                  double rampTime) {
    IntensityScale scale{true};
    const bool byRampTime = type != NormalizationType::AccumulationTime100ms;
    if (accumulationTime != 0.0) {
        scale.factor = (byRampTime ? rampTime : kReferenceAccumulationTime) / accumulationTime;
    }
    scale.offset = type == NormalizationType::DutyCycle ? 0.0 : kRoundingOffset;
    return scale;
}

void scaleIntensities(std::uint8_t* intensities, std::size_t count, const IntensityScale& scale) {
    copyScaledIntensities(intensities, count, intensities, scale);
}

void copyScaledIntensities(const std::uint8_t* from, std::size_t count, std::uint8_t* to,
                           const IntensityScale& scale) {
    if (scale.isIdentity()) {
        if (from != to && count != 0) {
            std::memcpy(to, from, 4 * count);
        }
        return;
    }
    std::size_t i = copyScaledIntensitiesAvx512(from, count, to, scale.factor, scale.offset);
#if defined(__SSE2__)
    // Four at a time while every product lies in the int32 range, where the 32-bit truncation
    // gives the low bits of the 64-bit one; any other lane (beyond it, or NaN) goes the scalar
    // way. The product and the sum are rounded as in the scalar form: no fused multiply-add.
    const __m128d factor = _mm_set1_pd(scale.factor);
    const __m128d offset = _mm_set1_pd(scale.offset);
    const __m128d two32 = _mm_set1_pd(4294967296.0);
    const __m128d low = _mm_set1_pd(-2147483648.0);
    const __m128d high = _mm_set1_pd(2147483648.0);
    const __m128d zero = _mm_setzero_pd();
    const auto scaleTwo = [&](__m128i values, int& inRange) {
        __m128d x = _mm_cvtepi32_pd(values);  // as signed: values from 2^31 come out 2^32 low
        x = _mm_add_pd(x, _mm_and_pd(_mm_cmplt_pd(x, zero), two32));
        x = _mm_add_pd(_mm_mul_pd(x, factor), offset);
        inRange &= _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(x, low), _mm_cmplt_pd(x, high)));
        return _mm_cvttpd_epi32(x);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * i));
        int inRange = 3;
        const __m128i first = scaleTwo(values, inRange);
        const __m128i second = scaleTwo(_mm_srli_si128(values, 8), inRange);
        if (inRange != 3) {
            break;  // this group and the rest the scalar way
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4 * i), _mm_unpacklo_epi64(first, second));
    }
#endif
    for (; i < count; ++i) {
        std::uint32_t value;
        std::memcpy(&value, from + 4 * i, sizeof value);
        value = normalizeIntensity(value, scale.factor, scale.offset);
        std::memcpy(to + 4 * i, &value, sizeof value);
    }
}

}  // namespace qorv::io::ravo::detail
