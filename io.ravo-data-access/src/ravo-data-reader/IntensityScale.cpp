/*
 * Derives a factor and an offset from the normalisation type and the frame times, and applies them
 * to arrays of 32-bit intensities. An array passes through up to three stages: the wide vector
 * path asked for, groups of four with SSE2, and a scalar loop. Each vector stage returns how many
 * leading intensities it finished, and the next continues there, so a stage may stop early without
 * losing values. Source and destination must be the same array or not overlap.
 */
#include "qorv/io/ravo/detail/IntensityScale.hpp"

#include <cstring>
#include <stdexcept>

#include "IntensityScaleAvx512.hpp"
#include "IntensityScaleSimd.hpp"

namespace qorv::io::ravo::detail {

namespace {
constexpr double kRoundingOffset = 0.5;
constexpr double kReferenceAccumulationTime = 100.0;  // milliseconds

void scaleScalar(const std::uint8_t* from, std::size_t count, std::uint8_t* to,
                 const IntensityScale& scale) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t value;
        // The byte pointers need not be aligned for 32-bit access, so each value goes through a
        // local copy.
        std::memcpy(&value, from + 4 * i, sizeof value);
        value = normalizeIntensity(value, scale.factor, scale.offset);
        std::memcpy(to + 4 * i, &value, sizeof value);
    }
}

// Each returns how many leading intensities it scaled.
std::size_t scaleBaseline(const std::uint8_t* from, std::size_t count, std::uint8_t* to,
                          const IntensityScale& scale) {
    // Stays 0 without SSE2, which leaves the whole array to the scalar loop.
    std::size_t i = 0;
#if defined(__SSE2__)
    const simd::Sse2Scale s = simd::sse2Scale(scale);
    for (; i + 4 <= count; i += 4) {
        bool exact = true;
        const __m128i scaled = simd::scaleFour(
            s, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * i)), exact);
        if (!exact) {
            break;  // this group and the rest the scalar way
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4 * i), scaled);
    }
#endif
    return i;
}

#if defined(__x86_64__)
// A group outside the bound is scaled the scalar way and the loop goes on, whereas scaleBaseline
// stops at its first inexact group. The result is a multiple of 8: of 21 intensities 16 are done
// here, leaving at most 4 to SSE2 and the rest to the scalar loop. `bound` must be usable.
QORV_TARGET_AVX2 std::size_t scaleAvx2(const std::uint8_t* from, std::size_t count,
                                       std::uint8_t* to, const IntensityScale& scale,
                                       const simd::ExactBound& bound) {
    const simd::Avx2Scale s = simd::avx2Scale(scale, bound);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 4 * i));
        if (simd::withinBound(s, values)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 4 * i),
                                simd::scaleEight(s, values));
        } else {
            scaleScalar(from + 4 * i, 8, to + 4 * i, scale);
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

// A ramp time of 100 with an accumulation time of 50 gives factor 2; AccumulationTime100ms with 20
// gives 5, whatever the ramp time. None gets no special treatment and would be scaled by ramp
// time, so scalesIntensities has to be asked first.
IntensityScale IntensityScale::of(NormalizationType type, double accumulationTime,
                                  double rampTime) {
    IntensityScale scale{true};
    const bool byRampTime = type != NormalizationType::AccumulationTime100ms;
    // Avoids a division by zero; the factor then keeps its initial value.
    if (accumulationTime != 0.0) {
        scale.factor = (byRampTime ? rampTime : kReferenceAccumulationTime) / accumulationTime;
    }
    scale.offset = type == NormalizationType::DutyCycle ? 0.0 : kRoundingOffset;
    return scale;
}

void scaleIntensities(std::uint8_t* intensities, std::size_t count, const IntensityScale& scale) {
    copyScaledIntensities(intensities, count, intensities, scale, widestSimdPath());
}

void scaleIntensities(std::uint8_t* intensities, std::size_t count, const IntensityScale& scale,
                      SimdPath path) {
    copyScaledIntensities(intensities, count, intensities, scale, path);
}

void copyScaledScans(const std::uint32_t* values, const std::uint32_t* counts, std::size_t scans,
                     std::uint8_t* out, const IntensityScale& scale) {
    if (!scale.isIdentity() && widestSimdPath() == SimdPath::Avx512) {
        copyScaledScansAvx512(values, counts, scans, out, scale.factor, scale.offset);
        return;
    }
    // Indices are copied unchanged and only the intensities behind them are scaled. Both pointers
    // advance by the same distance: 3 peaks are 6 values in the source and 24 bytes in the output.
    for (std::size_t k = 0; k < scans; ++k) {
        const std::size_t peaks = counts[k];
        if (peaks != 0) {
            std::memcpy(out, values, 4 * peaks);
            copyScaledIntensities(reinterpret_cast<const std::uint8_t*>(values + peaks), peaks,
                                  out + 4 * peaks, scale);
        }
        values += 2 * peaks;
        out += 8 * peaks;
    }
}

void copyScaledIntensities(const std::uint8_t* from, std::size_t count, std::uint8_t* to,
                           const IntensityScale& scale) {
    copyScaledIntensities(from, count, to, scale, widestSimdPath());
}

void copyScaledIntensities(const std::uint8_t* from, std::size_t count, std::uint8_t* to,
                           const IntensityScale& scale, SimdPath path) {
    if (scale.isIdentity()) {
        // In place there is nothing to do, and memcpy must not be given overlapping ranges.
        if (from != to && count != 0) {
            std::memcpy(to, from, 4 * count);
        }
        return;
    }
    std::size_t done = 0;
    if (path == SimdPath::Avx512) {
        done = copyScaledIntensitiesAvx512(from, count, to, scale.factor, scale.offset);
    }
#if defined(__x86_64__)
    const simd::ExactBound bound = simd::exactBound(scale);
    // With an unusable bound `done` stays 0, and the SSE2 stage starts at the first intensity.
    if (path == SimdPath::Avx2 && bound.usable) {
        done = scaleAvx2(from, count, to, scale, bound);
    }
#endif
    // The scalar loop must come last: it takes both the remainder of fewer than four and
    // everything from the group where the SSE2 stage stopped.
    done += scaleBaseline(from + 4 * done, count - done, to + 4 * done, scale);
    scaleScalar(from + 4 * done, count - done, to + 4 * done, scale);
}

}  // namespace qorv::io::ravo::detail
