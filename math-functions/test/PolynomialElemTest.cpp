/*
 * Checks the polynomial elements, strategies 4, 5, 6 and 9, mainly in how they continue outside
 * their range: damped correction, tangent or identity. Most tests build a CFunction and compare it
 * with closed formulas; range rules, stored parameters and copying are checked on the element
 * classes directly. The vector form has to match the scalar one exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestSupport.hpp"
#include "cfunction/CFunctionImp.hpp"
#include "cfunction/CSpec1dPolynomElem.hpp"

namespace qorv::math {
namespace {

using test::makeFunction;

// Goes through Init because makeFunction has no way to pass options; a return value of 1 means
// success.
CFunction withOptions(std::uint32_t strategy, const std::vector<double>& x,
                      const std::vector<double>& y, const std::vector<int>& options) {
    CFunction f;
    EXPECT_EQ(f.Init(strategy, x, y, options), 1);
    return f;
}

struct ValueCase {
    double x;
    double expected;
};

void expectValues(const CFunction& f, const std::vector<ValueCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(f(c.x, 1), c.expected) << "x = " << c.x;
    }
}

TEST(PolynomialElements, CorrectionPolynomialContinuesWithDampedEdgeCorrection) {
    // P(x) = 0.5 + x on [10, 20], width factor 1.
    const CFunction f = makeFunction(9, {10.0, 20.0}, {0.5, 1.0});
    // Outside the range the result is x + (P(edge) - edge) * exp(-w * (x - edge)^2). For 8 the
    // edge is 10, P(10) - 10 = 0.5 and the distance 2, hence exp(-4). At 5e-11 below the edge the
    // damping is still too small to show.
    expectValues(f, {{15.0, 15.5},
                     {10.0 - 5e-11, 10.5 - 5e-11},
                     {25.0, 25.0 + 0.5 * std::exp(-25.0)},
                     {8.0, 8.0 + 0.5 * std::exp(-4.0)}});
    const double b = 20.0;
    const double pB = 20.5;
    // Slope of the damped form at distance d = 1e-9 beyond the edge: 1 - 2 * w * d * (P(b) - b) *
    // exp(-w * d^2), with w = 1.
    EXPECT_DOUBLE_EQ(f.GetImplementation()->Derivative(b + 1e-9, 1),
                     1.0 - 2.0 * 1.0 * 1e-9 * (pB - b) * std::exp(-1e-18));
    EXPECT_DOUBLE_EQ(f.GetImplementation()->Derivative(12.0, 1), 1.0);

    // Width factor 0 never damps; no range (a single x) means the whole line; no coefficients
    // mean P = 0.
    expectValues(makeFunction(9, {10.0, 20.0, 0.0}, {0.5, 1.0}),
                 {{3.0, 3.5}, {-40.0, -39.5}, {1e6, 1e6 + 0.5}});
    // The x value 3 sets no bound here: 1 + 2x^2 is used as it stands at 1e100 as well as at -3,
    // where it gives 19.
    expectValues(makeFunction(9, {3.0}, {1.0, 0.0, 2.0}), {{1e100, 2e200}, {-3.0, 19.0}});
    expectValues(makeFunction(9, {3.0}, {}), {{4.0, 0.0}});
    // Parameters() lists lower bound, upper bound and width factor. Without a range the bounds are
    // the finite values -2^1023 and 2^1023, and the factor defaults to 1.
    const CSpec1dIntPolynomElemQPXExt noRange(0, {}, {1.0});
    EXPECT_EQ(noRange.Parameters(),
              (std::vector<double>{-std::ldexp(1.0, 1023), std::ldexp(1.0, 1023), 1.0}));
    expectValues(makeFunction(9, {7.0}, {1.0, 1.0}), {{-1e300, 1.0 - 1e300}});
}

// With the lower edge above the upper one the edges lie outside their own range; the edge
// value is the polynomial's, without further continuation.
TEST(PolynomialElements, CorrectionPolynomialWithReversedRangeIsFinite) {
    const CFunction f = makeFunction(9, {20.0, 10.0, 0.5}, {0.5, 1.0});
    const double below = 5.0;  // under the lower bound 20: edge 20
    // Both probes lie 15 from the edge they are given, so the exponent is -0.5 * 15^2, and P(edge)
    // - edge is 0.5 at either edge.
    EXPECT_DOUBLE_EQ(f(below, 1), below + 0.5 * std::exp(-0.5 * 225.0));
    const double above = 25.0;  // not under 20: edge 10
    EXPECT_DOUBLE_EQ(f(above, 1), above + 0.5 * std::exp(-0.5 * 225.0));
    std::vector<double> ys;
    // 15 lies between the swapped bounds. A NaN from any of the three points would fail the
    // comparison, since NaN never equals itself.
    f.GetImplementation()->operator()(std::vector<double>{below, 15.0, above}, ys);
    EXPECT_EQ(ys, (std::vector<double>{f(below, 1), f(15.0, 1), f(above, 1)}));
}

TEST(PolynomialElements, VectorFormsEqualScalarForms) {
    // The points cover both sides of [10, 20], both edges and a spot 5e-11 below the lower edge.
    const std::vector<double> xs{-5.0, 0.0, 9.99999999995, 10.0, 13.0, 20.0, 20.3, 31.0};
    for (std::uint32_t strategy : {4u, 5u, 6u, 9u}) {
        const CFunction f = makeFunction(strategy, {10.0, 20.0}, {0.25, 1.0, -0.01});
        std::vector<double> ys;
        f.GetImplementation()->operator()(xs, ys);
        // Stops the test on a size mismatch, before the loop would index past the end of ys.
        ASSERT_EQ(ys.size(), xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            EXPECT_EQ(ys[i], f(xs[i], 1)) << "strategy " << strategy << " x " << xs[i];
        }
    }
}

TEST(PolynomialElements, RealPolynomialContinuesWithTangents) {
    // P(u) = u^2 on [1, 2], a = 0, b = 1.
    const CFunction f = withOptions(6, {1.0, 2.0}, {0.0, 0.0, 1.0}, {});
    // At 3 the tangent at edge 2 applies: 4 + 4 * (3 - 2) = 8. At 0.5 it is the one at edge 1: 1 +
    // 2 * (0.5 - 1) = 0.
    expectValues(f, {{1.5, 2.25}, {3.0, 8.0}, {0.5, 0.0}});
    EXPECT_DOUBLE_EQ(f.GetImplementation()->Derivative(3.0, 1), 4.0);

    // a = 1/2, b = 2: x^(a*b) P(x^b) on [0, 10].
    const CFunction g = withOptions(6, {0.0, 10.0}, {1.0, 2.0, 3.0}, {1, 2, 2, 1});
    const double u = 16.0;
    EXPECT_DOUBLE_EQ(g(4.0, 1), 4.0 * (1.0 + 2.0 * u + 3.0 * u * u));
    // At x = 0 no power factor enters the expected results: the value is c_0 = 1 and the
    // derivative further down b * c_1 = 4.
    EXPECT_DOUBLE_EQ(g(0.0, 1), 1.0);
    // Derivative inside: x^(a+b-1) * sum k b c_k u^(k-1).
    EXPECT_DOUBLE_EQ(g.GetImplementation()->Derivative(4.0, 1),
                     std::pow(4.0, 1.5) * (2.0 * 2.0 + 2.0 * 2.0 * 3.0 * u));
    EXPECT_DOUBLE_EQ(g.GetImplementation()->Derivative(0.0, 1), 2.0 * 2.0);

    // A single coefficient: constant, and so is its continuation.
    expectValues(withOptions(6, {1.0, 2.0}, {3.0}, {}), {{0.0, 3.0}, {5.0, 3.0}});
    // Non-positive option denominators keep the defaults.
    expectValues(withOptions(6, {1.0, 2.0}, {0.0, 1.0}, {3, 0, 5, -1}), {{1.5, 1.5}});
}

TEST(PolynomialElements, RealPolynomialRangeRules) {
    struct RangeCase {
        std::vector<double> x;
        std::vector<double> range;
    };
    // Exactly two x values define a range; one or three leave the default {1e-10, 1}. A negative
    // lower bound is raised to 0, and swapped bounds are put in order.
    for (const auto& c :
         {RangeCase{{1.0, 2.0, 3.0}, {1e-10, 1.0}}, RangeCase{{-1.0, 2.0}, {0.0, 2.0}},
          RangeCase{{2.0, 1.0}, {1.0, 2.0}}, RangeCase{{5.0}, {1e-10, 1.0}}}) {
        CSpec1dRealPolynomElemXDerivExt element(0, c.x, {1.0}, 0.0, 1.0);
        EXPECT_EQ(element.Range(), c.range);
    }
}

TEST(PolynomialElements, CopyExtensionIsTheIdentityOutside) {
    const CFunction f = makeFunction(5, {0.0, 1.0}, {0.0, 2.0});
    // The edge 1.0 still belongs to the polynomial 2x and gives 2, so the function jumps there:
    // 1.5 gives 1.5.
    expectValues(f, {{0.5, 1.0}, {1.0, 2.0}, {1.5, 1.5}, {-2.0, -2.0}});
    EXPECT_EQ(f.GetImplementation()->Derivative(0.5, 1), 2.0);
    EXPECT_EQ(f.GetImplementation()->Derivative(3.0, 1), 1.0);
    expectValues(makeFunction(5, {4.0}, {1.0, 1.0}), {{-1e200, 1.0 - 1e200}});
}

TEST(PolynomialElements, ClonesAndAssignmentCopyTheData) {
    CSpec1dIntPolynomElemQPXExt a(0, {1.0, 2.0}, {1.0, 2.0});
    CSpec1dIntPolynomElemQPXExt b(0, {}, {5.0});
    // Assigning between equal types replaces range and coefficients, so b loses its unbounded
    // range and its 5.0.
    b.Assign(a);
    EXPECT_EQ(b.Parameters(), (std::vector<double>{1.0, 2.0, 1.0}));
    EXPECT_EQ(b.Coefficients(), a.Coefficients());
    CSpec1dIntPolynomElemXAll other(0, {9.0});
    other.Assign(a);  // another type: only the indices are copied
    EXPECT_EQ(other.Coefficients(), std::vector<double>{9.0});
    const auto clone = a.Clone();
    // The clone comes back through the base type; its type id is checked before the cast, which
    // does no check itself.
    EXPECT_EQ(clone->GetTypeId(), 10u);
    EXPECT_EQ(static_cast<const CSpec1dIntPolynomElemQPXExt&>(*clone).ValueAt(1.5), 4.0);
}

}  // namespace
}  // namespace qorv::math
