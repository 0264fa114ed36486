#pragma once

#include <cmath>

namespace qorv::calibration::Transformation {

// sqrt(y) for y >= 0, -sqrt(-y) below: continues a square-root model as an odd function.
inline double signedSqrt(double y) {
    return y < 0.0 ? -std::sqrt(-y) : std::sqrt(y);
}

// u * |u|: the inverse of signedSqrt.
inline double signedSquare(double u) {
    return u < 0.0 ? -(u * u) : u * u;
}

// Policy arguments of the linear, quadratic and cubic raw-mass policies: with SquareRoot the
// model is a polynomial in the signed square root of the (shifted) mass, with NoSquareRoot a
// polynomial in its argument itself.
struct SquareRoot {};
struct NoSquareRoot {};

}  // namespace qorv::calibration::Transformation
