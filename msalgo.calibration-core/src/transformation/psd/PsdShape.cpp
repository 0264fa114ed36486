#include "qorv/calibration/Transformation/detail/PsdShape.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "qorv/calibration/Transformation/IntegerIndex.hpp"

namespace qorv::calibration::Transformation::detail {

namespace {

// Apparent masses at or below this have value and slope 0 inside the window.
constexpr double kTinyApparentMass = 1e-32;
constexpr double kFlatSlope = 1e-18;
constexpr double kRelativeTolerance = 1e-10;
constexpr int kMaxNewtonSteps = 100;

bool sameStrictSign(double a, double b) {
    return (a < 0.0 && b < 0.0) || (a > 0.0 && b > 0.0);
}

}  // namespace

double PsdShape::inside(double x) const {
    if (x < 0.0 || coefficients.empty()) {
        return 0.0;
    }
    const double s = std::sqrt(x);
    double result = coefficients.back();
    for (std::size_t k = coefficients.size() - 1; k-- > 0;) {
        result = s * result + coefficients[k];
    }
    return result;
}

// The end values come from the polynomial itself, never through mass() again: with an inverted
// window (minimum above maximum) each end lies outside the window and would recurse forever.
double PsdShape::mass(double x) const {
    if (x < minAppMass) {
        return inside(minAppMass) + (x - minAppMass) * lowDeriv;
    }
    if (x > maxAppMass) {
        return inside(maxAppMass) + (x - maxAppMass) * highDeriv;
    }
    return inside(x);
}

void PsdShape::valueAndSlope(double x, double& value, double& slopeAt) const {
    if (x < minAppMass || x > maxAppMass) {
        value = mass(x);
        slopeAt = x < minAppMass ? lowDeriv : highDeriv;
        return;
    }
    value = 0.0;
    slopeAt = 0.0;
    if (x <= kTinyApparentMass || coefficients.empty()) {
        return;
    }
    const double s = std::sqrt(x);
    double power = 1.0;           // s^k
    double slopePower = 1.0 / s;  // s^(k-2), from k = 1
    value = coefficients[0];
    for (std::size_t k = 1; k < coefficients.size(); ++k) {
        power *= s;
        value += coefficients[k] * power;
        slopeAt += (static_cast<double>(k) * 0.5) * coefficients[k] * slopePower;
        slopePower *= s;
    }
}

double PsdShape::slope(double x) const {
    double value = 0.0;
    double slopeAt = 0.0;
    valueAndSlope(x, value, slopeAt);
    return slopeAt;
}

bool PsdShape::monotonic(double a, double b, double p) const {
    if (!(mass(b) > mass(a))) {
        return false;
    }
    // Integer apparent masses between the ends, compared as unsigned 32-bit values as the
    // format's tools do: a negative start counts as beyond every end.
    const std::int64_t high = truncateToInt32(b);
    const std::int64_t end = high == 0 ? 0 : high - 1;
    const std::int64_t start = truncateToInt32(a + 1.0);
    if (static_cast<std::uint32_t>(start) >= static_cast<std::uint32_t>(end)) {
        return true;
    }
    // An end below zero would, as an unsigned value, run the loop over the whole 32-bit range:
    // no integer masses are checked then. Pairs wholly outside the window lie on a straight line,
    // and whether it falls is what the slope checks at a (below) and b (above) decide: only the
    // pairs that touch the window are compared, so the loop is bounded by the window's width.
    if (end <= 0) {
        return !(slope(p) < 0.0 || slope(a) < 0.0 || slope(b) < 0.0);
    }
    const std::int64_t first =
        std::max<std::int64_t>(start, truncateToInt32(std::ceil(minAppMass - 1.0)));
    const std::int64_t last =
        std::min<std::int64_t>(end - 2, truncateToInt32(std::floor(maxAppMass)));
    for (std::int64_t i = first; i <= last; ++i) {
        const auto x = static_cast<double>(i);
        if (mass(x) > mass(x + 1.0)) {
            return false;
        }
    }
    return !(slope(p) < 0.0 || slope(a) < 0.0 || slope(b) < 0.0);
}

double PsdShape::solve(double target, double start, bool newtonFirst) const {
    double lo = minAppMassValue;
    double hi = maxAppMassValue;
    const double tolerance = target * kRelativeTolerance;
    if (start < lo || start > hi) {
        start = (lo + hi) * 0.5;
    }
    double value = 0.0;
    double slopeAt = 0.0;
    const auto residualAt = [&](double x) {
        valueAndSlope(x, value, slopeAt);
        return value - target;
    };
    double rLo = residualAt(lo);
    double rHi = residualAt(hi);

    double x = start;
    if (newtonFirst) {
        double r = residualAt(x);
        double d = slopeAt;
        for (int steps = 1;; ++steps) {
            if (std::abs(r) <= tolerance) {
                return x;
            }
            const bool flat = !(std::abs(d) > kFlatSlope);
            x -= flat ? 0.0 : r / d;
            r = residualAt(x);
            d = slopeAt;
            if (flat || x <= lo || x >= hi || steps > kMaxNewtonSteps) {
                break;
            }
        }
    }
    if (rLo * rHi > 0.0) {
        return std::abs(rHi) > std::abs(rLo) ? lo : hi;
    }
    if (!newtonFirst) {
        const double middle = (lo + hi) * 0.5;
        const double rMiddle = mass(middle) - target;
        if (sameStrictSign(rLo, rMiddle)) {
            lo = middle;
            rLo = rMiddle;
        } else {
            hi = middle;
            rHi = rMiddle;
        }
    }
    x = (lo + hi) * 0.5;

    double r = residualAt(x);
    double d = slopeAt;
    for (int iteration = 0; std::abs(r) > tolerance && iteration < kMaxNewtonSteps; ++iteration) {
        x -= std::abs(d) > kFlatSlope ? r / d : 0.0;
        r = residualAt(x);
        d = slopeAt;
        if (x <= lo || x >= hi) {
            x = (lo + hi) * 0.5;
            r = residualAt(x);
            d = slopeAt;
        }
        if (rLo * rHi > 0.0) {
            x = std::abs(rLo) > std::abs(rHi) ? hi : lo;
            break;
        }
        if (sameStrictSign(rLo, r)) {
            lo = x;
            rLo = r;
        } else {
            hi = x;
            rHi = r;
        }
    }
    return x;
}

}  // namespace qorv::calibration::Transformation::detail
