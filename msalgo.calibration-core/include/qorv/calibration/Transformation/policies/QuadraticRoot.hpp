#pragma once

#include <cmath>
#include <stdexcept>

namespace qorv::calibration::Transformation {

// The text of the error raised when a quadratic model has no real root for a value.
inline constexpr const char* kComplexSolutionText =
    "complex valued solution in computation due to invalid calibration constants/value range";

// The root y of c2 * y * |y| + b * y + (c0 - value) = 0 that continues (value - c0) / b as c2
// goes to 0: with D = base + 4 * c2 * |value - c0| and q = -(sign * sqrt(D) + b) / 2, y is
// (c0 - value) / q. sign and b carry the sign of the first-order coefficient, so q adds two
// numbers of one sign and no digits cancel. D < 0 raises a plain std::logic_error.
inline double stableQuadraticRoot(double value, double c0, double c2, double sign, double b,
                                  double base) {
    const double discriminant =
        c0 > value ? base - (value - c0) * 4.0 * c2 : base - (c0 - value) * 4.0 * c2;
    if (discriminant < 0.0) {
        throw std::logic_error(kComplexSolutionText);
    }
    const double q = (std::sqrt(discriminant) * sign + b) * -0.5;
    return (c0 - value) / q;
}

}  // namespace qorv::calibration::Transformation
