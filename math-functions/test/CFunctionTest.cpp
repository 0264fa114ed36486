/*
 * Checks CFunction from outside and through its implementation: status codes, failed construction,
 * deep copying and inversion. Each test builds its own functions, mostly with makeFunction from a
 * strategy number, x data and y data, so the tests share no state. Expected values come from small
 * polynomials, bars and steps that can be worked out by hand.
 */
#include "qorv/math/CFunction.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "TestSupport.hpp"
#include "cfunction/CFunctionImp.hpp"
#include "qorv/test/ErrorText.hpp"

namespace qorv::math {
namespace {

using qorv::test::errorText;
using test::makeFunction;

TEST(CFunction, DefaultFunctionIsEmpty) {
    const CFunction f;
    EXPECT_EQ(f.GetStatus(), 1u);
    EXPECT_EQ(f(3.0, 1), 0.0);
    // Preset to values the call must overwrite, so an output left untouched fails the test.
    bool ok = true;
    double residual = 7.0;
    EXPECT_EQ(f.Inverse(1.0, 0.0, 2.0, ok, residual), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(residual, 0.0);
}

TEST(CFunction, UnsupportedStrategyFailsConstructionAndInit) {
    for (std::uint32_t strategy : {0u, 12u, 99u}) {
        int status = 0;
        try {
            CFunction f(strategy, {1.0}, {1.0}, status);
            ADD_FAILURE() << "constructed strategy " << strategy;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Unsupported CFunction strategy.");
            // Passed on as a plain standard exception, not as the runtime error it was.
            EXPECT_EQ(dynamic_cast<const std::runtime_error*>(&e), nullptr);
        }
        // The status is passed by reference, so it can still be read although the constructor
        // threw.
        EXPECT_EQ(status, 2101);
    }

    // Starts from a working function to show that a failed Init discards it: the old 2 + 3x would
    // give 32 at x = 10, not 0.
    CFunction f = makeFunction(4, {0.0}, {2.0, 3.0});
    EXPECT_EQ(errorText([&] { f.Init(12, {1.0}, {1.0}, {}); }), "Unsupported CFunction strategy.");
    EXPECT_EQ(f.GetStatus(), 2100u);
    EXPECT_EQ(f.GetImplementation(), nullptr);
    EXPECT_EQ(f(10.0, 1), 0.0);
}

TEST(CFunction, FailedElementKeepsItsImplementation) {
    int status = 0;
    EXPECT_EQ(errorText([&] { CFunction f(4, {}, {1.0}, status); }),
              "not initialized correctly, MakeEmptyContainer");
    EXPECT_EQ(status, 2101);

    CFunction f;
    EXPECT_EQ(errorText([&] { f.Init(4, {}, {1.0}, {}); }),
              "not initialized correctly, MakeEmptyContainer");
    EXPECT_EQ(f.GetStatus(), 1u);
    // Unlike an unsupported strategy, a failed element leaves an implementation without elements,
    // so evaluation raises instead of returning 0.
    ASSERT_NE(f.GetImplementation(), nullptr);
    EXPECT_EQ(errorText([&] { f(1.0, 1); }), "not initialized correctly, m_vFuncElems empty");
}

TEST(CFunction, ElementFunctionSpansTheDataRange) {
    CFunction f;
    EXPECT_EQ(f.Init(4, {5.0, 6.0, 9.0}, {2.0, 3.0}, {}), 1);
    // 2 + 3 * 10 = 32, although 10 lies beyond the data range. The middle x entry, 6, does not
    // appear among the x values checked below.
    EXPECT_EQ(f(10.0, 1), 32.0);
    std::vector<double> xs;
    f.GetImplementation()->GetXValues(xs);
    EXPECT_EQ(xs, (std::vector<double>{5.0, 9.0}));
    EXPECT_EQ(f.GetImplementation()->GetTypeId(), 1u);
}

TEST(CFunction, CopiesAreIndependentDeepCopies) {
    // Held by pointer so that the original can be destroyed before its copies are evaluated;
    // shared data would then show up.
    auto original = std::make_unique<CFunction>(makeFunction(9, {10.0, 20.0}, {0.5, 1.0}));
    CFunction copy(*original);
    // Begins with another strategy, so the assignment has to replace the implementation and not
    // just its data.
    CFunction assigned = makeFunction(2, {0.0, 1.0}, {0.0, 1.0});
    assigned = *original;
    assigned = assigned;  // self-assignment keeps the function
    const double expected = (*original)(25.0, 1);
    original.reset();
    EXPECT_EQ(copy(25.0, 1), expected);
    EXPECT_EQ(assigned(25.0, 1), expected);
    EXPECT_EQ(copy.GetStrategyNumber(), 9u);
    // Inside [10, 20] the polynomial gives 0.5 + 15, while the earlier checks at 25 lie outside
    // that range.
    EXPECT_EQ(copy(15.0, 1), 15.5);

    CFunction moved(std::move(copy));
    EXPECT_EQ(moved(15.0, 1), 15.5);
    // A moved-from function evaluates to 0, like a default one.
    EXPECT_EQ(copy(15.0, 1), 0.0);
}

TEST(CFunction, InverseFindsTheRootOrReportsNoBracket) {
    const CFunction f = makeFunction(9, {0.0}, {-1.0, 0.0, 1.0});  // x^2 - 1 everywhere
    bool ok = false;
    double residual = 1.0;
    const double x = f.Inverse(3.0, 0.0, 5.0, ok, residual);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(x, 2.0, 1e-9);
    EXPECT_LE(std::fabs(residual), 1e-6);

    // f - y has one sign on the whole interval: the middle comes back.
    const double none = f.Inverse(-5.0, 0.0, 4.0, ok, residual);
    EXPECT_FALSE(ok);
    EXPECT_EQ(none, 2.0);
    // On [0, 4] the function runs from -1 to 15 and never reaches -5. The residual at the middle
    // is 3 + 5 = 8.
    EXPECT_EQ(residual, f(2.0, 1) + 5.0);
}

// The default inverse (used by the bar functions): Newton steps, then bisection.
TEST(CFunction, DefaultInverseConvergesRelativeToY) {
    const CFunction f = makeFunction(7, {0.0, 1.0, 2.0, 4.0}, {0.0, 1.0, 5.0, 6.0});
    const CFunctionImp& imp = *f.GetImplementation();
    for (double y : {0.3, 1.0, 2.5, 5.9}) {
        int status = -1;
        double residual = 0.0;
        const double x = imp.Inverse(y, 0.1, 0.0, 4.0, status, residual);
        EXPECT_EQ(status, 1) << y;
        EXPECT_LE(std::fabs(residual), std::fabs(y) * 1e-10) << y;
        EXPECT_NEAR(f(x, 1), y, 1e-9);
    }
    // Not bracketed.
    int status = -1;
    double residual = 0.0;
    // The values end at 6, so 9 has no bracket and the start value comes back with its own
    // residual, 3 - 9 = -6.
    EXPECT_EQ(imp.Inverse(9.0, 1.5, 0.0, 4.0, status, residual), 1.5);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(residual, f(1.5, 1) - 9.0);

    // y = 0 leaves no tolerance: a Newton iterate must hit f(x) = 0 exactly, and the bisection,
    // which needs |residual| < 0, never succeeds even when it lands on a zero (no bar at -0.375).
    const CFunction exact = makeFunction(7, {0.0, 2.0}, {-2.0, 2.0});
    // The line is 2x - 2, so the start value 1 is already an exact root.
    EXPECT_EQ(exact.GetImplementation()->Inverse(0.0, 1.0, 0.0, 2.0, status, residual), 1.0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(residual, 0.0);
    // The midpoints of [-1, 4] run 1.5, 0.25, -0.375, and the last one is where the zero is met.
    EXPECT_EQ(imp.Inverse(0.0, 0.5, -1.0, 4.0, status, residual), -0.375);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(residual, 0.0);

    // The size of xs sets how many targets are solved: the third one, 3.0, is left out and the
    // statuses have two entries.
    std::vector<double> xs(2);
    std::vector<int> statuses;
    std::vector<double> residuals;
    imp.Inverse(std::vector<double>{2.5, 5.5, 3.0}, xs, 0.5, 0.0, 4.0, statuses, residuals);
    ASSERT_EQ(statuses.size(), 2u);
    // Between (1, 1) and (2, 5) the value 2.5 lies at 1 + 1.5 / 4 = 1.375; between (2, 5) and (4,
    // 6) the value 5.5 lies at 3.
    EXPECT_NEAR(xs[0], 1.375, 1e-9);
    EXPECT_NEAR(xs[1], 3.0, 1e-9);
}

// The element inverse reports failures through its status and never raises, whatever the
// root finder makes of the interval.
TEST(CFunction, ElementInverseNeverRaises) {
    const CFunction poly = makeFunction(9, {0.0}, {-1.0, 0.0, 1.0});
    const CFunctionImp& imp = *poly.GetImplementation();
    struct Case {
        double y, start, lo, hi;
    };
    // An interval shrunk to the root, a reversed one, one shrunk away from the root, and a start
    // at 0 where x^2 - 1 has zero slope.
    for (const Case& c : {Case{0.0, 1.0, 1.0, 1.0}, Case{0.0, 1.5, 2.0, 1.0},
                          Case{3.0, 0.5, 0.5, 0.5}, Case{0.0, 0.0, -0.5, 3.0}}) {
        int status = -1;
        double residual = 0.0;
        double x = 0.0;
        EXPECT_NO_THROW(x = imp.Inverse(c.y, c.start, c.lo, c.hi, status, residual));
        EXPECT_EQ(residual, poly(x, 1) - c.y);
        // A residual above 1e-6 demands status 0; a smaller one leaves the status open.
        EXPECT_EQ(status, std::fabs(residual) <= 1e-6 ? status : 0);
    }

    // A step from -1 to 2e-6: bracketed, but no x comes closer to 0 than 2e-6.
    const CFunction step = makeFunction(1, {0.0, 1.0, 2.0}, {-1.0, 2e-6, 2e-6});
    // The starts cover both sides of the step at x = 1: two on the -1 level and one on the 2e-6
    // level, which is still above the 1e-6 tolerance.
    for (double start : {0.2, 0.9, 1.5}) {
        int status = -1;
        double residual = 0.0;
        double x = 0.0;
        EXPECT_NO_THROW(
            x = step.GetImplementation()->Inverse(0.0, start, 0.0, 2.0, status, residual));
        EXPECT_EQ(status, 0) << start;
        EXPECT_EQ(residual, step(x, 1));
    }
}

TEST(CFunction, ElementVectorInverseStartsFromThePreviousSolution) {
    const CFunction f = makeFunction(4, {0.0}, {-2.0, 0.0, 1.0});
    // Left empty on purpose: here the call sizes the result to the three targets.
    std::vector<double> xs;
    std::vector<int> statuses;
    std::vector<double> residuals;
    f.GetImplementation()->Inverse(std::vector<double>{2.0, 2.0, 7.0}, xs, 1.0, 0.0, 4.0, statuses,
                                   residuals);
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_NEAR(xs[0], 2.0, 1e-12);
    // Exact equality holds because the second search begins at the solution of the same target and
    // has nothing to improve.
    EXPECT_EQ(xs[1], xs[0]);
    EXPECT_NEAR(xs[2], 3.0, 1e-12);
    EXPECT_EQ(statuses, (std::vector<int>{1, 1, 1}));
}

}  // namespace
}  // namespace qorv::math
