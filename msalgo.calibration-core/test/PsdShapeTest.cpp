// The PSD polynomial in its window, on its own: the continuation, the monotonicity test over
// integer apparent masses, and the bracketed solve.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "qorv/calibration/Transformation/detail/PsdShape.hpp"

namespace qorv::calibration::testing {
namespace {

using Transformation::detail::PsdShape;

// M(x) = x on [100, 200], continued with the given slopes.
PsdShape identityOn100To200(double lowDeriv, double highDeriv) {
    PsdShape shape;
    shape.minAppMass = 100.0;
    shape.maxAppMass = 200.0;
    shape.minAppMassValue = 100.0;
    shape.maxAppMassValue = 200.0;
    shape.lowDeriv = lowDeriv;
    shape.highDeriv = highDeriv;
    shape.coefficients = {0.0, 0.0, 1.0};
    return shape;
}

TEST(PsdShape, ContinuesLinearlyFromTheWindowEnds) {
    const PsdShape shape = identityOn100To200(0.5, 2.0);
    EXPECT_EQ(shape.mass(150.0), 150.0);
    EXPECT_EQ(shape.mass(50.0), 100.0 - 25.0);
    EXPECT_EQ(shape.mass(250.0), 200.0 + 100.0);
    EXPECT_EQ(shape.slope(50.0), 0.5);
    EXPECT_EQ(shape.slope(250.0), 2.0);
    EXPECT_NEAR(shape.slope(150.0), 1.0, 1e-15);
}

// Minimum above maximum: every apparent mass lies outside, and each end value comes from the
// polynomial at that end.
TEST(PsdShape, InvertedWindowTakesTheEndValuesWithoutRecursing) {
    PsdShape shape = identityOn100To200(0.0, 0.0);
    shape.minAppMass = 200.0;
    shape.maxAppMass = 100.0;
    EXPECT_NEAR(shape.mass(50.0), 200.0, 1e-12);
    EXPECT_NEAR(shape.mass(150.0), 200.0, 1e-12);
    EXPECT_NEAR(shape.mass(250.0), 100.0, 1e-12);
}

TEST(PsdShape, MonotonicityOverIntegerApparentMasses) {
    const PsdShape rising = identityOn100To200(1.0, 1.0);
    EXPECT_TRUE(rising.monotonic(100.0, 200.0, 150.0));
    PsdShape dip = rising;  // M(x) = x - 40 sqrt(x) falls below 400
    dip.minAppMass = 0.0;
    dip.maxAppMass = 2000.0;
    dip.coefficients = {0.0, -40.0, 1.0};
    EXPECT_FALSE(dip.monotonic(10.0, 2000.0, 1000.0));
    EXPECT_TRUE(dip.monotonic(600.0, 1200.0, 1000.0));
    // A negative start counts as beyond every end (unsigned comparison): no integer checks.
    EXPECT_TRUE(rising.monotonic(-5.0, 150.0, 120.0));
    // Falling continuations: integers beyond the window, and the slope check, both say no.
    const PsdShape fallingAbove = identityOn100To200(1.0, -1.0);
    EXPECT_FALSE(fallingAbove.monotonic(100.0, 150.0e3, 150.0));
}

// An end below -1 is, as an unsigned 32-bit value, close to 2^32: the integer loop must not run
// over that range. Falling continuation below the window: M(-3) > M(-0.5).
TEST(PsdShape, EndBelowMinusOneDoesNotRunTheIntegerLoopOverTheUnsignedRange) {
    const PsdShape shape = identityOn100To200(-1.0, 1.0);
    ASSERT_GT(shape.mass(-3.0), shape.mass(-0.5));
    EXPECT_FALSE(shape.monotonic(-0.5, -3.0, 150.0));  // the slope below the window is negative
    PsdShape flat = shape;
    flat.lowDeriv = 0.0;
    EXPECT_FALSE(flat.monotonic(-0.5, -3.0, 150.0));  // M(b) is not above M(a)
}

// The integer bounds saturate, and the integers compared are those next to the window: an end
// far beyond it costs nothing.
TEST(PsdShape, IntegerBoundsSaturateAndStayNextToTheWindow) {
    const PsdShape rising = identityOn100To200(1.0, 1.0);
    EXPECT_TRUE(rising.monotonic(100.0, 1e300, 150.0));
    EXPECT_TRUE(rising.monotonic(-1e300, 200.0, 150.0));
    EXPECT_FALSE(rising.monotonic(100.0, std::numeric_limits<double>::quiet_NaN(), 150.0));
}

TEST(PsdShape, SolveWithinTheBracketAndAtItsEnds) {
    const PsdShape shape = identityOn100To200(1.0, 1.0);
    EXPECT_NEAR(shape.solve(137.25, 150.0, false), 137.25, 137.25 * 1e-10);
    EXPECT_NEAR(shape.solve(137.25, 136.0, true), 137.25, 137.25 * 1e-10);
    EXPECT_EQ(shape.solve(500.0, 150.0, false), 200.0);
    EXPECT_EQ(shape.solve(20.0, 150.0, true), 100.0);
    // A negative target can never meet its (negative) tolerance: the bracket-end rule answers.
    EXPECT_EQ(shape.solve(-5.0, 150.0, false), 100.0);
}

}  // namespace
}  // namespace qorv::calibration::testing
