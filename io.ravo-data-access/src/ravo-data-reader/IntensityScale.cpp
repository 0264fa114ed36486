#include "qorv/io/ravo/detail/IntensityScale.hpp"

#include <cstring>
#include <stdexcept>

#include "IntensityScaleSimd.hpp"

namespace qorv::io::ravo::detail {

namespace {
constexpr double kRoundingOffset = 0.5;
constexpr double kReferenceAccumulationTime = 100.0;  // milliseconds

void scaleScalar(std::uint8_t* intensities, std::size_t count, const IntensityScale& scale) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t value;
        std::memcpy(&value, intensities + 4 * i, sizeof value);
        value = normalizeIntensity(value, scale.factor, scale.offset);
        std::memcpy(intensities + 4 * i, &value, sizeof value);
    }
}

// Each returns how many leading intensities it scaled.
std::size_t scaleBaseline(std::uint8_t* intensities, std::size_t count,
                          const IntensityScale& scale) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const simd::Sse2Scale s = simd::sse2Scale(scale);
    for (; i + 4 <= count; i += 4) {
        auto* at = reinterpret_cast<__m128i*>(intensities + 4 * i);
        bool exact = true;
        const __m128i scaled = simd::scaleFour(s, _mm_loadu_si128(at), exact);
        if (!exact) {
            break;  // this group and the rest the scalar way
        }
        _mm_storeu_si128(at, scaled);
    }
#endif
    return i;
}

#if defined(__x86_64__)
QORV_TARGET_AVX2 std::size_t scaleAvx2(std::uint8_t* intensities, std::size_t count,
                                       const IntensityScale& scale, const simd::ExactBound& bound) {
    const simd::Avx2Scale s = simd::avx2Scale(scale, bound);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(intensities + 4 * i);
        const __m256i values = _mm256_loadu_si256(at);
        if (simd::withinBound(s, values)) {
            _mm256_storeu_si256(at, simd::scaleEight(s, values));
        } else {
            scaleScalar(intensities + 4 * i, 8, scale);
        }
    }
    return i;
}
#endif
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
    scaleIntensities(intensities, count, scale, widestSimdPath());
}

void scaleIntensities(std::uint8_t* intensities, std::size_t count, const IntensityScale& scale,
                      SimdPath path) {
    if (scale.isIdentity()) {
        return;
    }
    std::size_t done = 0;
#if defined(__x86_64__)
    const simd::ExactBound bound = simd::exactBound(scale);
    if (path == SimdPath::Avx2 && bound.usable) {
        done = scaleAvx2(intensities, count, scale, bound);
    }
#endif
    done += scaleBaseline(intensities + 4 * done, count - done, scale);
    scaleScalar(intensities + 4 * done, count - done, scale);
}

}  // namespace qorv::io::ravo::detail
