#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace qorv::calibration {

// Equality of doubles used by the IsEqual operations: |x - y| <= 3 eps max(|x|, |y|), eps = 2^-52.
// Zero equals zero; a NaN equals nothing, itself included.
inline bool isRelativelyEqual(double x, double y) {
    constexpr double kTolerance = 3.0 * std::numeric_limits<double>::epsilon();
    return std::fabs(x - y) <= kTolerance * std::max(std::fabs(x), std::fabs(y));
}

}  // namespace qorv::calibration
