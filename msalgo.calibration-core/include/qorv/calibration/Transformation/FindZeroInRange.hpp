#pragma once

#include <cstdint>
#include <functional>

namespace qorv::calibration::Transformation {

// A zero of f in [a, b] by Brent's method (the classic zeroin): bisection, secant and inverse
// quadratic interpolation, to within 2 eps |x| + tol / 2. f(a) and f(b) are not checked for
// opposite signs. Stops after maxIterations steps with the current estimate; the steps taken go
// to *iterations when given. tol < 0 and b <= a raise a plain std::runtime_error.
double findZeroInRange(double a, double b, const std::function<double(double)>& f, double tol,
                       std::uint32_t maxIterations, std::uint32_t* iterations = nullptr);

}  // namespace qorv::calibration::Transformation
