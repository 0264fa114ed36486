#pragma once

#include <cstdint>
#include <limits>

namespace qorv::calibration::Transformation {

// A double truncated toward zero to a 32-bit int. A value beyond the 32-bit range saturates at
// the nearer limit, and NaN gives the lowest 32-bit value, so no input has undefined behaviour.
// Every conversion of a double to a 32-bit integer in the calibrations goes through here.
constexpr std::int32_t truncateToInt32(double x) noexcept {
    constexpr double kAboveMax = 2147483648.0;   // 2^31: truncates to beyond INT32_MAX
    constexpr double kBelowMin = -2147483649.0;  // -2^31 - 1: truncates to below INT32_MIN
    if (x >= kAboveMax) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (x > kBelowMin) {
        return static_cast<std::int32_t>(x);
    }
    return std::numeric_limits<std::int32_t>::min();  // below the range, or NaN
}

// The integer index of a fractional index: x + 0.5 truncated toward zero (2.5 gives 3, -0.7
// gives 0, -1.7 gives -1), saturating as truncateToInt32 does.
constexpr std::int32_t toIntegerIndex(double x) noexcept {
    return truncateToInt32(x + 0.5);
}

}  // namespace qorv::calibration::Transformation
