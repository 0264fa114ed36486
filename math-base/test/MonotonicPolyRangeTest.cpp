/*
 * Checks monotonicPolyRange from three sides: the bounds it returns, the points it refuses and the
 * lines it traces. The first two tests run tables of ascending coefficients through poly(); the
 * third captures the log and compares the lines in order.
 */
#include "qorv/math/polynomials.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "qorv/test/LogCapture.hpp"

// The trace test depends on this configuration, since it reads TRACE lines back through
// LogCapture.
QORV_TEST_LOGGING_CONFIGURATION(qorv::test::kCaptureLogConfiguration)

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

vigra::Polynomial<double> poly(const std::vector<double>& ascending) {
    // The constructor takes the order, one less than the number of coefficients, so the list must
    // not be empty.
    return vigra::Polynomial<double>(ascending.begin(), static_cast<unsigned int>(ascending.size() - 1));
}

void expectBound(double actual, double expected, double x0) {
    // Infinite bounds are compared for equality, because the difference of two equal infinities is
    // NaN and fits no tolerance.
    if (std::isinf(expected)) {
        EXPECT_EQ(actual, expected) << "x0 " << x0;
    } else {
        EXPECT_NEAR(actual, expected, 1e-12) << "x0 " << x0;
    }
}

struct RangeCase {
    std::vector<double> coefficients;
    double x0;
    double lower;
    double upper;
};

TEST(MonotonicPolyRange, BoundsAreTheNearestRealCriticalPoints) {
    // Expected bounds are the zeros of the derivative. For x^3 - 3x it is 3x^2 - 3, with zeros -1
    // and 1: x0 = 2 lies above both, giving 1 to +inf, and x0 = -2 lies below both, giving -inf to
    // -1.
    const std::vector<RangeCase> cases{
        {{0.0, 2.0}, 5.0, -kInf, kInf},           // linear: no critical points
        {{0.0, -3.0, 0.0, 1.0}, 2.0, 1.0, kInf},  // x^3 - 3x
        {{0.0, -3.0, 0.0, 1.0}, -2.0, -kInf, -1.0},
        {{0.0, 3.0, 0.0, -1.0}, 0.0, -1.0, 1.0},                // -x^3 + 3x
        {{0.0, 1.0, 0.0, 1.0}, 0.3, -kInf, kInf},               // x^3 + x: complex critical points
        {{1.0, 1.0, 0.0, 0.0}, 0.0, -kInf, kInf},               // zero leading terms are dropped
        {{0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0}, 1.0, 0.0, kInf},  // x^5: fourfold root 0
        // (x-1)(x-2)(x-3) integrated: p' = x^3 - 6x^2 + 11x - 6
        {{0.0, -6.0, 5.5, -2.0, 0.25}, 1.5, 1.0, 2.0},
        {{0.0, -6.0, 5.5, -2.0, 0.25}, 3.5, 3.0, kInf},
    };
    for (const auto& c : cases) {
        const auto range = qorv::math::monotonicPolyRange(poly(c.coefficients), c.x0);
        expectBound(range.first, c.lower, c.x0);
        expectBound(range.second, c.upper, c.x0);
    }
}

TEST(MonotonicPolyRange, RefusesPointsWhereThePolynomialDoesNotIncrease) {
    // The slope must be strictly positive: x^2 is refused at 0, where its slope is 0, as well as
    // at -1, where it is -2.
    const std::vector<std::pair<std::vector<double>, double>> cases{
        {{4.0}, 0.0},            // constant
        {{0.0, -1.0}, 3.0},      // decreasing
        {{0.0, 0.0, 1.0}, 0.0},  // derivative exactly 0
        {{0.0, 0.0, 1.0}, -1.0},
    };
    for (const auto& [coefficients, x0] : cases) {
        try {
            qorv::math::monotonicPolyRange(poly(coefficients), x0);
            ADD_FAILURE() << "nothing raised for x0 " << x0;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Polynomial not strictly monotonously increasing at x0.");
        }
    }
}

// Each call traces the polynomial, its derivative (zero leading terms still shown) and the real
// roots found, each root followed by one blank.
TEST(MonotonicPolyRange, TracesPolynomialDerivativeAndRealRoots) {
    using ::testing::ElementsAre;
    using ::testing::EndsWith;
    // Matches from the level onwards and leaves open what precedes it on the line.
    const auto line = [](const std::string& text) {
        return EndsWith("[TRACE] qorv.math.monotonicPolyRange: " + text + "\n");
    };
    qorv::test::LogCapture capture;
    const auto range = qorv::math::monotonicPolyRange(poly({0.125, 1.5, 2.5e-7}), 0.0);
    // The derivative 1.5 + 5e-7x is zero at -3e6. The tolerance is wider than in expectBound
    // because rounding error grows with the size of the root.
    EXPECT_NEAR(range.first, -3e6, 1e-6);
    qorv::math::monotonicPolyRange(poly({1.0, 1.0, 0.0, 0.0}), 0.0);
    qorv::math::monotonicPolyRange(poly({0.0, 1.0, 0.0, 1.0}), 0.0);
    // ElementsAre also fixes the number and order of lines: three for each of the three calls.
    EXPECT_THAT(
        capture.lines(),
        ElementsAre(line("f(x) poly: 0.125 1.5 2.5e-07"), line("f'(x) poly: 1.5 5e-07"),
                    line("Real roots: -3e+06 "), line("f(x) poly: 1 1 0 0"),
                    line("f'(x) poly: 1 0 0"), line("Real roots: "), line("f(x) poly: 0 1 0 1"),
                    line("f'(x) poly: 1 0 3"), line("Real roots: ")));
}

}  // namespace
