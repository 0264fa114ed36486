/*
 * Checks the calibration models that convert between mass and raw value. Linear, quadratic, cubic
 * and tilt models hold the arithmetic, while RMInverse, RMShift and RMReciprocal wrap a model and
 * change its direction or the mass it sees. Coefficients are loaded through
 * UpdateFunctionalConstants before converting. Most expected values are small enough to work out
 * by hand, and many are compared exactly, so reordering the floating-point steps in a model can
 * break a test.
 */
#include <cmath>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "ErrorKinds.hpp"
#include "PlainCalibrationConstants.hpp"
#include "qorv/calibration/Transformation/policies/RMCubic.hpp"
#include "qorv/calibration/Transformation/policies/RMInverse.hpp"
#include "qorv/calibration/Transformation/policies/RMLinear.hpp"
#include "qorv/calibration/Transformation/policies/RMQuadratic.hpp"
#include "qorv/calibration/Transformation/policies/RMQuadraticTilt.hpp"
#include "qorv/calibration/Transformation/policies/RMReciprocal.hpp"
#include "qorv/calibration/Transformation/policies/RMShift.hpp"
#include "qorv/test/ErrorKinds.hpp"

namespace qorv::calibration::Transformation {
namespace {

using testing::Coefficients;
using testing::plainFunctional;

// Builds a policy and loads its coefficients in the required order, then returns it by value. A
// short list such as {1, 4} behaves as if the higher coefficients were zero.
template <class Policy>
Policy policyWith(Coefficients c) {
    Policy policy;
    policy.UpdateFunctionalConstants(plainFunctional(c));
    return policy;
}

const std::string kThirteenTabs(13, '\t');

// The model is raw = C0 + sqrt(C1 * mass). Mass 9 gives 1 + sqrt(36) = 7. A negative mass uses the
// root of its magnitude with the sign put back, so -9 gives 1 - 6 = -5, and the inverse restores
// the sign in the same way.
TEST(RMLinear, SquareRootModelIsPointSymmetricAboutC0) {
    const auto policy = policyWith<RMLinear<SquareRoot>>({1.0, 4.0});
    EXPECT_EQ(7.0, policy.MassToRaw(9.0));
    EXPECT_EQ(9.0, policy.RawToMass(7.0));
    EXPECT_EQ(-9.0, policy.RawToMass(-5.0));
    EXPECT_EQ(-5.0, policy.MassToRaw(-9.0));
}

// Without the square root the mass enters directly: 100 + 2 * 15 = 130.
TEST(RMLinear, NoSquareRootModelIsAffine) {
    const auto policy = policyWith<RMLinear<NoSquareRoot>>({100.0, 2.0});
    EXPECT_EQ(130.0, policy.MassToRaw(15.0));
    EXPECT_EQ(15.0, policy.RawToMass(130.0));
}

TEST(RMLinear, ConstantsWithoutTheLinearViewAreRejectedAndKeepTheCoefficients) {
    auto policy = policyWith<RMLinear<SquareRoot>>({1.0, 4.0});
    EXPECT_EQ(
        qorv::test::tracedErrorText<std::invalid_argument>([&] {
            policy.UpdateFunctionalConstants(boost::make_shared<testing::ViewlessFunctional>());
        }),
        "qorv::calibration::Transformation::RMLinear::UpdateFunctionalConstants(const "
        "ICalibrationConstantsFunctionalPtr funConsts):\n" +
            kThirteenTabs +
            "funConsts is not of type "
            "ICalibrationConstantsFunctionalComputationLinear.");
    // Unchanged from before the failed update, so rejection happens without touching the stored
    // coefficients.
    EXPECT_EQ(7.0, policy.MassToRaw(9.0));
}

// With s = sqrt(mass) the distance from C0 is sqrt(C1) * s + C2 * s * s, so mass 9 gives 2 * 3 + 9
// = 15. Below C0 the same curve is mirrored, which keeps both directions consistent for negative
// masses.
TEST(RMQuadratic, SquareRootModelInvertsOnBothSidesOfC0) {
    const auto policy = policyWith<RMQuadratic<SquareRoot>>({0.0, 4.0, 1.0});
    EXPECT_EQ(15.0, policy.MassToRaw(9.0));
    EXPECT_EQ(9.0, policy.RawToMass(15.0));
    EXPECT_EQ(-9.0, policy.RawToMass(-15.0));
    EXPECT_EQ(-15.0, policy.MassToRaw(-9.0));
}

TEST(RMQuadratic, OffsetModelMatchesItsWorkedValues) {
    // C0 = 10, C1 = 4, C2 = 1: raw 18 is mass 4, raw 10 mass 0, raw 7 mass -1.
    const auto policy = policyWith<RMQuadratic<SquareRoot>>({10.0, 4.0, 1.0});
    EXPECT_EQ(18.0, policy.MassToRaw(4.0));
    EXPECT_EQ(4.0, policy.RawToMass(18.0));
    EXPECT_EQ(0.0, policy.RawToMass(10.0));
    // Raw 7 lies 3 below C0. The mirrored equation 2s + s * s = 3 has the solution s = 1, and the
    // sign makes it mass -1.
    EXPECT_EQ(-1.0, policy.RawToMass(7.0));
    EXPECT_EQ(7.0, policy.MassToRaw(-1.0));
}

// With C2 = -1 the equation is 2s - s * s = raw - 10, whose left side peaks at 1. Raw 11 touches
// the peak: the discriminant is 4 - 4 = 0 and s = 1. Raw 12 needs 4 - 8 = -4, so there is no real
// solution and the policy throws.
TEST(RMQuadratic, ZeroDiscriminantIsAcceptedAndNegativeIsAPlainLogicError) {
    const auto policy = policyWith<RMQuadratic<SquareRoot>>({10.0, 4.0, -1.0});
    EXPECT_EQ(1.0, policy.RawToMass(11.0));
    EXPECT_EQ(qorv::test::plainErrorText<std::logic_error>([&] { policy.RawToMass(12.0); }),
              "complex valued solution in computation due to invalid calibration constants/value "
              "range");
}

TEST(RMQuadratic, NoSquareRootSolverPicksTheRootNearTheLinearSolution) {
    // Under RMInverse (Travine): raw -> mass is the polynomial, mass -> raw the solver.
    const auto positive = policyWith<RMInverse<RMQuadratic<NoSquareRoot>>>({0.0, 1.0, 0.1});
    const double raw = positive.MassToRaw(1.0);
    // Solves 0.1 r * r + r = 1 for the root near the linear solution r = 1, which is about 0.916.
    // The other root is negative and far away.
    EXPECT_NEAR((-1.0 + std::sqrt(1.4)) / 0.2, raw, 1e-15);
    EXPECT_NEAR(1.0, positive.RawToMass(raw), 1e-15);
    // Below c0 the solver uses the mirrored curve, the polynomial does not: no round trip.
    const double below = positive.MassToRaw(-0.5);
    EXPECT_GT(below, -0.48);
    EXPECT_LT(below, -0.47);
    EXPECT_GT(positive.RawToMass(below), -0.46);
    EXPECT_LT(positive.RawToMass(below), -0.45);

    // With a negative C1, a mass 0.2 above C0 has the linear solution -0.2. The small C2 term
    // moves the root slightly towards zero, so the solver has to follow the sign of C1 when it
    // picks a root.
    const auto negativeC1 = policyWith<RMInverse<RMQuadratic<NoSquareRoot>>>({0.1, -1.0, 0.01});
    EXPECT_NEAR(-0.2, negativeC1.MassToRaw(0.3), 1e-3);
    EXPECT_GT(negativeC1.MassToRaw(0.3), -0.2);

    // This polynomial peaks at mass 250.5, so 1000 can't be reached and the discriminant is
    // negative. Mass 50 has two roots, about 52.2 and 948, and the one near the linear solution
    // 49.5 is wanted.
    const auto bounded = policyWith<RMInverse<RMQuadratic<NoSquareRoot>>>({0.5, 1.0, -0.001});
    EXPECT_THROW(bounded.MassToRaw(1000.0), std::logic_error);
    EXPECT_GT(bounded.MassToRaw(50.0), 52.0);
    EXPECT_LT(bounded.MassToRaw(50.0), 53.0);
}

TEST(RMQuadratic, MassAtC0GivesRawZero) {
    const auto policy = policyWith<RMInverse<RMQuadratic<NoSquareRoot>>>({2.0, 3.0, 0.5});
    EXPECT_EQ(0.0, policy.MassToRaw(2.0));
    // With C1 = 0 there is no linear solution to select a root by, and the result at C0 is NaN
    // instead of an exception.
    const auto flat = policyWith<RMInverse<RMQuadratic<NoSquareRoot>>>({2.0, 0.0, 0.5});
    EXPECT_TRUE(std::isnan(flat.MassToRaw(2.0)));
}

TEST(RMQuadratic, ConstantsWithoutTheQuadraticViewAreRejected) {
    RMQuadratic<SquareRoot> policy;
    try {
        policy.UpdateFunctionalConstants(boost::make_shared<testing::ViewlessFunctional>());
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        // The type and the trace are checked here, but not the message text.
        EXPECT_TRUE(testing::isTraced(error));
    }
}

TEST(RMShift, ShiftsTheMassInBothDirections) {
    using Shifted = RMShift<RMQuadratic<SquareRoot>>;
    // The fifth coefficient is the shift. It is added to the mass before the inner model and
    // subtracted afterwards: mass 3 is handled as 4, which gives raw 18, and raw 7 is inner mass
    // -1, which comes back as -2.
    const auto shifted = policyWith<Shifted>({10.0, 4.0, 1.0, 0.0, 1.0});
    EXPECT_EQ(18.0, shifted.MassToRaw(3.0));
    EXPECT_EQ(3.0, shifted.RawToMass(18.0));
    EXPECT_EQ(-2.0, shifted.RawToMass(7.0));

    const auto linear = policyWith<RMShift<RMLinear<SquareRoot>>>({10.0, 4.0, 0.0, 0.0, 1.0});
    EXPECT_EQ(14.0, linear.MassToRaw(3.0));
    EXPECT_EQ(3.0, linear.RawToMass(14.0));
    EXPECT_EQ(-2.0, linear.RawToMass(8.0));
    // Raw equal to C0 is inner mass 0, so the result is the negated shift.
    EXPECT_EQ(-1.0, linear.RawToMass(10.0));
}

// The inner linear model also needs a view that these constants lack, so the test pins the
// exception type but not which layer raises it.
TEST(RMShift, ConstantsWithoutTheShiftViewAreRejected) {
    RMShift<RMLinear<SquareRoot>> policy;
    EXPECT_THROW(
        policy.UpdateFunctionalConstants(boost::make_shared<testing::ViewlessFunctional>()),
        std::invalid_argument);
}

TEST(RMCubic, UnitModelAndShift) {
    using Cubic = RMShift<RMCubic<SquareRoot>>;
    // With C1 = 1 and the higher terms zero, raw is just the signed square root of the mass.
    const auto unit = policyWith<Cubic>({0.0, 1.0});
    EXPECT_EQ(10.0, unit.MassToRaw(100.0));
    EXPECT_EQ(100.0, unit.RawToMass(10.0));
    EXPECT_EQ(-100.0, unit.RawToMass(-10.0));

    const auto shifted = policyWith<Cubic>({0.0, 1.0, 0.0, 0.0, 5.0});
    // Mass 95 plus shift 5 is the 100 used above, so both policies must give the same double.
    EXPECT_EQ(unit.MassToRaw(100.0), shifted.MassToRaw(95.0));
    EXPECT_EQ(95.0, shifted.RawToMass(shifted.MassToRaw(95.0)));
}

// Exact equality is intended: when C3 is zero, no refinement step may alter even the last bit of
// the quadratic estimate. The raw values cover below C0, at C0 and above it.
TEST(RMCubic, WithoutC3TheQuadraticEstimateIsTheResult) {
    const Coefficients c{10.0, 4.0, 1.0, 0.0, 0.0};
    const auto cubic = policyWith<RMCubic<SquareRoot>>(c);
    const auto quadratic = policyWith<RMQuadratic<SquareRoot>>(c);
    for (double raw : {7.0, 10.0, 18.0, 1234.5}) {
        EXPECT_EQ(quadratic.RawToMass(raw), cubic.RawToMass(raw)) << raw;
    }
}

TEST(RMCubic, EstimatedTimeBelowTwentyCountsAsTwenty) {
    // t(s) = s + 0.001 s^3; raw 5 has the estimate s0 = 5 (time about 5.125 < 20), so the scaled
    // estimate is s1 = 5 * 5 / 20 = 1.25, then two Newton steps with the slope at s1.
    const auto cubic = policyWith<RMCubic<SquareRoot>>({0.0, 1.0, 0.0, 0.001});
    // Without the floor of 20 the divisor would be 5.125 and the start value about 4.88 instead of
    // 1.25. After two steps that difference is still visible, so the test detects a missing floor.
    const double s1 = 5.0 * 5.0 / 20.0;
    const double slope = 3.0 * 0.001 * s1 * s1 + 1.0;
    const auto time = [](double s) { return s + 0.001 * s * s * s; };
    const double s2 = s1 - (time(s1) - 5.0) / slope;
    // The slope from s1 is used again instead of being recomputed at s2. Updating it would give a
    // slightly different result and fail the comparison below.
    const double s3 = s2 - (time(s2) - 5.0) / slope;
    EXPECT_DOUBLE_EQ(s3 * s3, cubic.RawToMass(5.0));
}

// The cubic solver starts from the quadratic estimate, so it fails on the same discriminant of -4
// as the quadratic model, even though C3 isn't zero.
TEST(RMCubic, NegativeDiscriminantIsAPlainLogicError) {
    const auto cubic = policyWith<RMCubic<SquareRoot>>({10.0, 4.0, -1.0, 0.001});
    try {
        cubic.RawToMass(12.0);
        FAIL() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_TRUE(testing::isPlain(error));
    }
}

// The inner model works on 1 / mass: 1000 / 4 - 2 = 248. Raw equal to C0 means a reciprocal of 0,
// and the mass then becomes infinite without an exception.
TEST(RMReciprocal, LinearModelInTheReciprocalMass) {
    const auto policy = policyWith<RMReciprocal<RMLinear<NoSquareRoot>>>({-2.0, 1000.0});
    EXPECT_EQ(1000.0 / 4.0 - 2.0, policy.MassToRaw(4.0));
    EXPECT_DOUBLE_EQ(4.0, policy.RawToMass(248.0));
    EXPECT_TRUE(std::isinf(policy.RawToMass(-2.0)));
}

// Raw 45 gives the reciprocal (45 - 5) / 200 = 0.2, so the mass is 5.
TEST(RMQuadraticTilt, WithoutC2ItIsTheLinearReciprocalModel) {
    const auto tilt = policyWith<RMReciprocal<RMQuadraticTilt>>({5.0, 200.0, 0.0});
    EXPECT_DOUBLE_EQ(200.0 / (45.0 - 5.0), tilt.RawToMass(45.0));
}

TEST(RMQuadraticTilt, InvertsOnTheRisingBranchAndItsContinuation) {
    // Used without RMReciprocal, so the value going in and out is the polynomial argument x
    // itself.
    const auto tilt = policyWith<RMQuadraticTilt>({1.0, 2.0, 0.5});
    // p(x) = 0.5 x^2 + 2 x + 1 rises for x > -2, vertex value -1.
    for (double x : {-1.5, 0.0, 0.25, 3.0, 100.0}) {
        // The tolerance is relative for large x, with an absolute floor of 1e-12 so that x = 0 and
        // small values can still pass.
        EXPECT_NEAR(x, tilt.RawToMass(tilt.MassToRaw(x)), 1e-12 * std::max(1.0, x)) << x;
    }
    // Below the vertex value the continuation is the point reflection through (-2, -1).
    for (double x : {-2.5, -4.0, -10.0}) {
        // For x = -4 the mirrored argument is 0, where p is 1, so the continued curve has raw -2 -
        // 1 = -3 there. Solving for -3 must return -4.
        const double raw = -2.0 - tilt.MassToRaw(-4.0 - x);
        EXPECT_NEAR(x, tilt.RawToMass(raw), 1e-12 * std::abs(x)) << x;
    }
    // The sweep crosses the vertex value -1, where the solver changes from the continuation to the
    // rising branch. Strictly increasing results show that the two pieces join without a jump
    // backwards. The start value is below anything the sweep can return.
    double previous = -1e300;
    for (double raw = -50.0; raw < 50.0; raw += 0.37) {
        const double x = tilt.RawToMass(raw);
        EXPECT_GT(x, previous) << raw;
        previous = x;
    }
}

TEST(RMQuadraticTilt, DegenerateCasesRaiseTracedRuntimeErrors) {
    EXPECT_DOUBLE_EQ(2.0, solveFlippedContinuedQuadraticEquation(1.0, 3.0, 0.0, 7.0));
    // For c1 = -3 the line does have an algebraic solution, x = -2, but a falling line is refused
    // because the solver works on rising curves. For c1 = 0 there is no x to solve for.
    for (const auto& [c1, text] :
         {std::pair<double, const char*>{-3.0, "Case b*x + c with negative slope."},
          std::pair<double, const char*>{0.0, "Polynomial is constant."}}) {
        try {
            solveFlippedContinuedQuadraticEquation(1.0, c1, 0.0, 7.0);
            FAIL() << "no error for c1 = " << c1;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(text, error.what());
            EXPECT_TRUE(testing::isTraced(error));
        }
    }
}

}  // namespace
}  // namespace qorv::calibration::Transformation
