// Accuracy of the time-of-flight models against references computed in long double (64-bit
// significand): the forward formulas, the inverses and the round trips over 1 to 10^4 Da.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalComputationLinear.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Cubic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Linear.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Quadratic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOFLinear.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOFQuadratic.hpp"

namespace qorv::calibration::Transformation {
namespace {

using Real = long double;

// Realistic constants: flight times of about 1.8 us at 1 Da to 160 us at 10^4 Da in ns, a
// digitizer time base of 0.25 ns.
constexpr double kC0 = 215.375;
constexpr double kC1 = 3.9e5;
constexpr double kC2 = 2.5e-4;
constexpr double kC3 = 4e-9;
constexpr double kC4 = 0.35;

// Distance in units in the last place of `expected` (rounded to double).
double ulps(double actual, Real expected) {
    const double target = static_cast<double>(expected);
    const double unit = std::nextafter(std::abs(target), std::numeric_limits<double>::infinity()) -
                        std::abs(target);
    return static_cast<double>(std::abs(static_cast<Real>(actual) - expected) / unit);
}

std::vector<double> massGrid() {
    std::vector<double> masses;
    constexpr int kPoints = 2001;
    for (int i = 0; i < kPoints; ++i) {
        masses.push_back(std::pow(10.0, 4.0 * i / (kPoints - 1)));
    }
    return masses;
}

// a1 = 1e12 / c1 as the constants give it to the model.
double a1Of(const ICalibrationConstantsFunctionalPtr& functional) {
    return boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalComputationLinear>(functional)
        ->GetC1();
}

struct Worst {
    double forward = 0.0;
    double inverse = 0.0;
    double roundTrip = 0.0;
};

// The largest errors of a model over the grid: MassToRaw against timeOf(mass), RawToMass
// against massOf(raw), and the round trip against the mass itself.
Worst worstErrors(const ICalibrationTransformator& model, const std::function<Real(Real)>& timeOf,
                  const std::function<Real(Real)>& massOf) {
    Worst worst;
    for (double mass : massGrid()) {
        const double raw = model.MassToRaw(mass);
        worst.forward = std::max(worst.forward, ulps(raw, timeOf(mass)));
        const double back = model.RawToMass(raw);
        worst.inverse = std::max(worst.inverse, ulps(back, massOf(raw)));
        worst.roundTrip = std::max(worst.roundTrip, ulps(back, mass));
    }
    return worst;
}

// The root u >= 0 of c2 u^2 + b u + (c0 - t) = 0 (t >= c0), in long double.
Real quadraticRoot(Real c0, Real b, Real c2, Real t) {
    const Real d = t - c0;
    return 2.0L * d / (b + std::sqrt(b * b + 4.0L * c2 * d));
}

// Forming the mass squares the root, which doubles its relative error, and a round trip adds the
// rounding of the time, amplified by t / (t - c0): a handful of ulps is the limit of the formulas.
constexpr double kFewUlps = 8.0;

TEST(TimeOfFlightAccuracy, TOFQuadratic) {
    const auto functional = Constants::createConstantsFunctionalTof1(kC0, kC1, kC2);
    const CalibrationTransformatorTOFQuadratic model(
        functional, Constants::createConstantsPhysicalTof(1250.0, 0.25));
    const Real a1 = a1Of(functional);
    const Real b = std::sqrt(a1);
    const auto worst = worstErrors(
        model, [&](Real m) { return kC0 + std::sqrt(a1 * m) + kC2 * m; },
        [&](Real t) {
            const Real u = quadraticRoot(kC0, b, kC2, t);
            return u * u;
        });
    EXPECT_LE(worst.forward, kFewUlps);
    EXPECT_LE(worst.inverse, kFewUlps);
    EXPECT_LE(worst.roundTrip, kFewUlps);
}

TEST(TimeOfFlightAccuracy, TOFLinear) {
    const auto functional = Constants::createConstantsFunctionalTof1(kC0, kC1, 0.0);
    const CalibrationTransformatorTOFLinear model(functional,
                                                  Constants::createConstantsPhysicalTof(0.0, 1.0));
    const Real a1 = a1Of(functional);
    const auto worst = worstErrors(
        model, [&](Real m) { return kC0 + std::sqrt(a1 * m); },
        [&](Real t) { return (t - kC0) * (t - kC0) / a1; });
    EXPECT_LE(worst.forward, kFewUlps);
    EXPECT_LE(worst.inverse, kFewUlps);
    EXPECT_LE(worst.roundTrip, kFewUlps);
}

TEST(TimeOfFlightAccuracy, TOF2QuadraticAndLinear) {
    const auto functional = Constants::createConstantsFunctionalTof2(kC0, kC1, kC2, 0.0, kC4);
    const Real a1 = a1Of(functional);
    const Real b = std::sqrt(a1);
    const CalibrationTransformatorTOF2Quadratic quadratic(
        functional, Constants::createConstantsPhysicalTof(0.0, 1.0));
    const auto worstQuadratic = worstErrors(
        quadratic, [&](Real m) { return kC0 + std::sqrt(a1 * (m + kC4)) + kC2 * (m + kC4); },
        [&](Real t) {
            const Real u = quadraticRoot(kC0, b, kC2, t);
            return u * u - kC4;
        });
    EXPECT_LE(worstQuadratic.forward, kFewUlps);
    EXPECT_LE(worstQuadratic.inverse, kFewUlps);
    EXPECT_LE(worstQuadratic.roundTrip, kFewUlps);

    const CalibrationTransformatorTOF2Linear linear(
        functional, Constants::createConstantsPhysicalTof(0.0, 1.0));
    const auto worstLinear = worstErrors(
        linear, [&](Real m) { return kC0 + std::sqrt(a1 * (m + kC4)); },
        [&](Real t) { return (t - kC0) * (t - kC0) / a1 - kC4; });
    EXPECT_LE(worstLinear.forward, kFewUlps);
    EXPECT_LE(worstLinear.inverse, kFewUlps);
    EXPECT_LE(worstLinear.roundTrip, kFewUlps);
}

TEST(TimeOfFlightAccuracy, TOF2CubicRoundTrip) {
    const auto functional = Constants::createConstantsFunctionalTof2(kC0, kC1, kC2, kC3, kC4);
    const CalibrationTransformatorTOF2Cubic model(functional,
                                                  Constants::createConstantsPhysicalTof(0.0, 1.0));
    const Real b = std::sqrt(static_cast<Real>(a1Of(functional)));
    const auto timeOf = [&](Real m) {
        const Real s = std::sqrt(m + kC4);
        return kC0 + b * s + kC2 * s * s + kC3 * s * s * s;
    };
    // The exact inverse of the cubic by bisection in long double.
    const auto massOf = [&](Real t) {
        Real low = 0.0L;
        Real high = 1e3L;
        for (int i = 0; i < 200; ++i) {
            const Real mid = (low + high) / 2.0L;
            (kC0 + b * mid + kC2 * mid * mid + kC3 * mid * mid * mid < t ? low : high) = mid;
        }
        return low * low - kC4;
    };
    const auto worst = worstErrors(model, timeOf, massOf);
    EXPECT_LE(worst.forward, kFewUlps);
    EXPECT_LE(worst.inverse, kFewUlps);
    EXPECT_LE(worst.roundTrip, kFewUlps);
}

TEST(TimeOfFlightAccuracy, TinyC2GivesTheLinearModelsMasses) {
    // c2 m stays far below one unit in the last place of the time, so the quadratic model must
    // give the linear model's masses; the textbook root formula would give 0 here.
    const auto linear =
        CalibrationTransformatorTOFLinear(Constants::createConstantsFunctionalTof1(kC0, kC1, 0.0),
                                          Constants::createConstantsPhysicalTof(0.0, 1.0));
    const auto quadratic = CalibrationTransformatorTOFQuadratic(
        Constants::createConstantsFunctionalTof1(kC0, kC1, 1e-22),
        Constants::createConstantsPhysicalTof(0.0, 1.0));
    double worst = 0.0;
    for (double mass : massGrid()) {
        const double raw = linear.MassToRaw(mass);
        worst = std::max(worst, ulps(quadratic.RawToMass(raw), linear.RawToMass(raw)));
    }
    EXPECT_LE(worst, kFewUlps);
}

}  // namespace
}  // namespace qorv::calibration::Transformation
