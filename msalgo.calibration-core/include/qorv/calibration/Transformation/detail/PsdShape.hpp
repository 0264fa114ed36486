#pragma once

#include <vector>

namespace qorv::calibration::Transformation::detail {

// The PSD decorator's polynomial: its coefficients c_k of M(x) = sum of c_k sqrt(x)^k, the
// window of apparent masses they are used in, the end slopes that continue M outside it, and
// the bracket of the inverse (the window ends' magnitudes). Every operation only reads.
struct PsdShape {
    double minIndex = 0.0;
    double maxIndex = 0.0;
    double minAppMass = 0.0;
    double maxAppMass = 0.0;
    double minAppMassValue = 0.0;
    double maxAppMassValue = 0.0;
    double lowDeriv = 0.0;
    double highDeriv = 0.0;
    std::vector<double> coefficients;

    // M(x), continued linearly outside the window.
    double mass(double x) const;
    // M inside the window (Horner in sqrt(x); 0.0 for x < 0).
    double inside(double x) const;
    // M(x) and its slope (the end slopes outside the window).
    void valueAndSlope(double x, double& value, double& slope) const;
    double slope(double x) const;
    // Whether M increases on [a, b] (at integer apparent masses too) with a non-negative
    // slope at p, a and b.
    bool monotonic(double a, double b, double p) const;
    // The apparent mass whose mass is `target`, from `start`.
    double solve(double target, double start, bool newtonFirst) const;
};

}  // namespace qorv::calibration::Transformation::detail
