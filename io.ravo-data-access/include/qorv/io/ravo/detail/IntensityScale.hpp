#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "qorv/io/ravo/NormalizationType.hpp"
#include "qorv/io/ravo/detail/SimdPath.hpp"

namespace qorv::io::ravo::detail {

// The low 32 bits of trunc_to_int64(value * factor + offset). Results outside the int64 range
// and NaN give the int64 minimum (low bits 0), as the hardware conversion does, without the
// undefined behaviour of converting them in C++.
inline std::uint32_t normalizeIntensity(std::uint32_t value, double factor, double offset) {
    constexpr double kTwo63 = 9223372036854775808.0;
    const double x = static_cast<double>(value) * factor + offset;
    const std::int64_t truncated = (x >= -kTwo63 && x < kTwo63)
                                       ? static_cast<std::int64_t>(x)
                                       : std::numeric_limits<std::int64_t>::min();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(truncated));
}

// True for the normalisations that scale intensities by the frame's times, false for None;
// std::runtime_error "decodeScanRange() : Unknown NormalizationType" for any other value
// (Automatic included: it is resolved before).
bool scalesIntensities(NormalizationType type);

// How decoded intensities are written, the one description of the normalisations' arithmetic:
// as stored, or through normalizeIntensity with the factor and offset.
struct IntensityScale {
    bool scaled = false;
    double factor = 1.0;
    double offset = 0.0;

    // The scale of a normalisation that scalesIntensities, for a frame's times: DutyCycle
    // RampTime / AccumulationTime; DutyCycleRounded the same + 0.5; AccumulationTime100ms
    // 100.0 / AccumulationTime + 0.5; the factor is 1.0 when AccumulationTime is 0.0.
    static IntensityScale of(NormalizationType type, double accumulationTime, double rampTime);

    // True when the scale changes no stored intensity: none, or a factor of exactly 1 with an
    // offset in [0, 1) (an integer plus such an offset truncates to itself).
    bool isIdentity() const { return !scaled || (factor == 1.0 && offset >= 0.0 && offset < 1.0); }
};

// Scales `count` 32-bit intensities in place (machine byte order, no alignment needed), each
// exactly as normalizeIntensity does; several at a time where the processor allows.
void scaleIntensities(std::uint8_t* intensities, std::size_t count, const IntensityScale& scale);
// The same through the given path, which the processor must run.
void scaleIntensities(std::uint8_t* intensities, std::size_t count, const IntensityScale& scale,
                      SimdPath path);

// Writes `count` intensities from `from`, scaled as scaleIntensities does, to `to`: the same
// positions or a range that does not overlap them.
void copyScaledIntensities(const std::uint8_t* from, std::size_t count, std::uint8_t* to,
                           const IntensityScale& scale);
// The same through the given path, which the processor must run.
void copyScaledIntensities(const std::uint8_t* from, std::size_t count, std::uint8_t* to,
                           const IntensityScale& scale, SimdPath path);

// Writes `scans` scans laid out as per scan counts[k] indices and then as many intensities, from
// `values` to `out` (apart) in the same layout, the intensities scaled as scaleIntensities does.
void copyScaledScans(const std::uint32_t* values, const std::uint32_t* counts, std::size_t scans,
                     std::uint8_t* out, const IntensityScale& scale);

// Callback wrapper that scales each intensity (a scaled IntensityScale) on its way on.
template <class Callback>
struct ScaledCallback {
    Callback& callback;
    IntensityScale scale;
    void operator()(std::uint32_t index, std::uint32_t intensity) {
        callback(index, normalizeIntensity(intensity, scale.factor, scale.offset));
    }
};

}  // namespace qorv::io::ravo::detail
