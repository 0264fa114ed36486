#pragma once

#include <cstdint>
#include <limits>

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

// Callback wrapper: intensity * RampTime / AccumulationTime (+ 0.5 when rounding).
template <class Callback, bool Rounding>
struct Normalizer_DutyCycle {
    Callback& callback;
    double factor;
    static constexpr double offset = Rounding ? 0.5 : 0.0;
    void operator()(std::uint32_t index, std::uint32_t intensity) {
        callback(index, normalizeIntensity(intensity, factor, offset));
    }
};

// Callback wrapper: intensity * 100.0 / AccumulationTime + 0.5.
template <class Callback>
struct Normalizer_AccuTime_100ms {
    Callback& callback;
    double factor;
    void operator()(std::uint32_t index, std::uint32_t intensity) {
        callback(index, normalizeIntensity(intensity, factor, 0.5));
    }
};

}  // namespace qorv::io::ravo::detail
