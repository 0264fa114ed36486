/*
 * Checks the cubic spline element, strategy 3, and the Akima elements, strategies 10 and 11,
 * against independent reference formulas. Random knots and values are drawn from fixed seeds, so
 * runs repeat. The data vector appends second derivatives to the values for the spline and slopes
 * for Akima, the latter with an optional floor at the end. Both reference evaluators pick an
 * interval by linear search, so they share no search state with the tested code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "TestSupport.hpp"
#include "cfunction/CFunctionImp.hpp"
#include "qorv/test/ErrorText.hpp"
#include "splines/CAkima.hpp"

namespace qorv::math {
namespace {

using qorv::test::errorText;
using test::makeFunction;

// Gaps of at least 0.2 keep the knots strictly ascending, so no interval width used as a divisor
// is 0.
std::vector<double> ascendingKnots(std::mt19937& rng, std::size_t n) {
    std::uniform_real_distribution<double> gap(0.2, 2.0);
    std::vector<double> knots{-1.0};
    while (knots.size() < n) {
        knots.push_back(knots.back() + gap(rng));
    }
    return knots;
}

// Second derivatives of the natural (m0 = m(n-1) = 0) or clamped (given end slopes) spline,
// by the Thomas algorithm on the standard tridiagonal system.
std::vector<double> splineSecondDerivatives(const std::vector<double>& x,
                                            const std::vector<double>& y, bool clamped,
                                            double slope0, double slopeN) {
    // Row i reads a[i] * m[i-1] + b[i] * m[i] + c[i] * m[i+1] = d[i]. The vectors start zeroed,
    // which the end rows rely on. At least two points are needed, since x[1] and x[n-2] are read.
    const std::size_t n = x.size();
    std::vector<double> a(n), b(n), c(n), d(n);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double h0 = x[i] - x[i - 1];
        const double h1 = x[i + 1] - x[i];
        a[i] = h0 / 6.0;
        b[i] = (h0 + h1) / 3.0;
        c[i] = h1 / 6.0;
        d[i] = (y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0;
    }
    const double hFirst = x[1] - x[0];
    const double hLast = x[n - 1] - x[n - 2];
    // The end rows demand the given slopes: at the first knot, hFirst/3 * m0 + hFirst/6 * m1
    // equals the first secant slope minus slope0.
    if (clamped) {
        b[0] = hFirst / 3.0;
        c[0] = hFirst / 6.0;
        d[0] = (y[1] - y[0]) / hFirst - slope0;
        a[n - 1] = hLast / 6.0;
        b[n - 1] = hLast / 3.0;
        d[n - 1] = slopeN - (y[n - 1] - y[n - 2]) / hLast;
    } else {
        // With a, c and d left at 0 in the end rows, the diagonal 1 forces both end second
        // derivatives to 0.
        b[0] = b[n - 1] = 1.0;
    }
    // Elimination must run upwards, as each row uses the already reduced row before it. No
    // pivoting is needed: for ascending knots the diagonal outweighs the off-diagonal entries of
    // its row.
    for (std::size_t i = 1; i < n; ++i) {
        const double w = a[i] / b[i - 1];
        b[i] -= w * c[i - 1];
        d[i] -= w * d[i - 1];
    }
    std::vector<double> m(n);
    m[n - 1] = d[n - 1] / b[n - 1];
    // Back substitution starts at n - 2, because the condition decrements i before the body runs.
    for (std::size_t i = n - 1; i-- > 0;) {
        m[i] = (d[i] - c[i] * m[i + 1]) / b[i];
    }
    return m;
}

// The spline piece of interval i in power form around x_i.
double powerFormSpline(const std::vector<double>& x, const std::vector<double>& y,
                       const std::vector<double>& m, double at) {
    const std::size_t n = x.size();
    std::size_t i = 0;
    // i stops at n - 2, so points beyond either end use the first or last piece extended. A point
    // on an inner knot takes the piece to its right.
    while (i + 2 < n && at >= x[i + 1]) {
        ++i;
    }
    const double h = x[i + 1] - x[i];
    const double t = at - x[i];
    // The secant slope less the part that the second derivatives contribute; with this the cubic
    // reaches y[i + 1] at t = h.
    const double b = (y[i + 1] - y[i]) / h - h * (2.0 * m[i] + m[i + 1]) / 6.0;
    return y[i] + b * t + m[i] / 2.0 * t * t + (m[i + 1] - m[i]) / (6.0 * h) * t * t * t;
}

TEST(CubicSplineElement, AgreesWithNaturalAndClampedSplines) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    for (int trial = 0; trial < 20; ++trial) {
        // n runs from 2 to 10, so the smallest case is a single interval; odd trials are clamped,
        // even ones natural.
        const std::size_t n = 2 + trial % 9;
        const std::vector<double> x = ascendingKnots(rng, n);
        std::vector<double> y(n);
        std::generate(y.begin(), y.end(), [&] { return value(rng); });
        const bool clamped = trial % 2 == 1;
        const double slope0 = value(rng);
        const double slopeN = value(rng);
        const std::vector<double> m = splineSecondDerivatives(x, y, clamped, slope0, slopeN);
        // Strategy 3 expects the n values followed by the n second derivatives in one vector.
        std::vector<double> data = y;
        data.insert(data.end(), m.begin(), m.end());
        const CFunction f = makeFunction(3, x, data);

        std::vector<double> probes;
        // Probes reach 1 past both ends, where the end cubics are expected to continue.
        std::uniform_real_distribution<double> around(x.front() - 1.0, x.back() + 1.0);
        for (int k = 0; k < 40; ++k) {
            probes.push_back(around(rng));
        }
        probes.insert(probes.end(), x.begin(), x.end());
        // Only the first 20 probes are sorted, so the vector form meets an ascending run, then
        // random jumps, then the ascending knots.
        std::sort(probes.begin(), probes.begin() + 20);
        std::vector<double> vector;
        f.GetImplementation()->operator()(probes, vector);
        for (std::size_t k = 0; k < probes.size(); ++k) {
            const double expected = powerFormSpline(x, y, m, probes[k]);
            EXPECT_NEAR(f(probes[k], 1), expected, 1e-11) << "trial " << trial;
            EXPECT_NEAR(vector[k], expected, 1e-11) << "trial " << trial;
        }
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_NEAR(f(x[i], 1), y[i], 1e-12);
        }
        // In clamped trials the prescribed end slopes must come back as derivatives. The tolerance
        // is much wider here than for the values.
        if (clamped) {
            EXPECT_NEAR(f.GetImplementation()->Derivative(x.front(), 1), slope0, 1e-6);
            EXPECT_NEAR(f.GetImplementation()->Derivative(x.back(), 1), slopeN, 1e-6);
        }
    }
    // Zero second derivatives leave the line y = x, which goes on past the last knot to 2 instead
    // of holding the end value 1.
    EXPECT_EQ(makeFunction(3, {0.0, 1.0}, {0.0, 1.0, 0.0, 0.0})(2.0, 1), 2.0);
}

TEST(CubicSplineElement, NeedsExactlyTwoBlocksOfValues) {
    int status = 0;
    // Three knots call for six numbers; five are refused.
    EXPECT_EQ(errorText([&] {
                  CFunction f(3, {0.0, 1.0, 2.0}, {1, 2, 3, 4, 5}, status);
              }),
              "not initialized correctly, 2*xValues.size() != yValues.size()");
    EXPECT_EQ(status, 2101);
}

// h00..h11: the cubic Hermite basis on [x_i, x_(i+1)].
double hermite(const std::vector<double>& x, const std::vector<double>& v,
               const std::vector<double>& m, double at) {
    std::size_t i = 0;
    while (i + 2 < x.size() && at >= x[i + 1]) {
        ++i;
    }
    // s runs from 0 to 1 across the interval. Slopes are given per unit of x, so they are
    // multiplied by h. At s = 0 only v[i] remains, at s = 1 only v[i + 1].
    const double h = x[i + 1] - x[i];
    const double s = (at - x[i]) / h;
    const double h00 = 2 * s * s * s - 3 * s * s + 1;
    const double h10 = s * s * s - 2 * s * s + s;
    const double h01 = -2 * s * s * s + 3 * s * s;
    const double h11 = s * s * s - s * s;
    return h00 * v[i] + h10 * h * m[i] + h01 * v[i + 1] + h11 * h * m[i + 1];
}

TEST(AkimaElement, AgreesWithHermiteCubicsOfTheSameSlopes) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> value(1.0, 5.0);
    std::uniform_real_distribution<double> slope(-2.0, 2.0);
    for (int trial = 0; trial < 20; ++trial) {
        const std::size_t n = 3 + trial % 8;
        const std::vector<double> x = ascendingKnots(rng, n);
        std::vector<double> v(n), m(n);
        std::generate(v.begin(), v.end(), [&] { return value(rng); });
        std::generate(m.begin(), m.end(), [&] { return slope(rng); });
        std::vector<double> data = v;
        data.insert(data.end(), m.begin(), m.end());
        data.push_back(-100.0);  // a floor that never acts
        const CFunction f = makeFunction(10, x, data);

        std::vector<double> probes = x;
        // Random probes stay inside the knots, because the reference would extend its cubic
        // outside while the element holds the end value, as checked at the end of each trial.
        std::uniform_real_distribution<double> inside(x.front(), x.back());
        for (int k = 0; k < 30; ++k) {
            probes.push_back(inside(rng));
        }
        std::vector<double> vector;
        f.GetImplementation()->operator()(probes, vector);
        for (std::size_t k = 0; k < probes.size(); ++k) {
            const double expected = hermite(x, v, m, probes[k]);
            EXPECT_NEAR(f(probes[k], 1), expected, 1e-12) << "trial " << trial;
            EXPECT_EQ(vector[k], f(probes[k], 1));
        }
        // Outside the knots: the end values.
        EXPECT_EQ(f(x.front() - 0.5, 1), v.front());
        EXPECT_EQ(f(x.back() + 0.5, 1), v.back());
    }
}

TEST(AkimaElement, FloorAndPositivityConstraint) {
    const std::vector<double> knots{0.0, 1.0, 2.0};
    // Six numbers for three knots carry no floor. The smallest positive normal double then acts as
    // the floor, so the 0 stored at both ends comes back as that number.
    const CFunction f = makeFunction(10, knots, {0.0, 1.0, 0.0, 1.0, 0.0, -1.0});
    EXPECT_EQ(f(2.0, 1), std::numeric_limits<double>::min());
    EXPECT_EQ(f(-3.0, 1), std::numeric_limits<double>::min());
    // A seventh number sets the floor. With -1 the stored 0 passes unchanged.
    const CFunction withFloor = makeFunction(10, knots, {0.0, 1.0, 0.0, 1.0, 0.0, -1.0, -1.0});
    EXPECT_EQ(withFloor(2.0, 1), 0.0);
    EXPECT_DOUBLE_EQ(withFloor(1.0, 1), 1.0);

    // Slopes (-5, 0, 5) dip far below 0 between the knots; the constrained element does not.
    const std::vector<double> dip{1.0, 0.0, 1.0, -5.0, 0.0, 5.0, -10.0};
    const CFunction free = makeFunction(10, knots, dip);
    const CFunction constrained = makeFunction(11, knots, dip);
    // At 0.55 the cubic gives 0.42525 * 1 + 0.111375 * (-5), about -0.13. The floor of -10 is too
    // low to hide the dip.
    EXPECT_LT(free(0.55, 1), -0.1);
    for (double x = 0.0; x <= 2.0; x += 0.05) {
        EXPECT_GE(constrained(x, 1), 0.0) << x;
    }
    EXPECT_EQ(constrained.GetImplementation()->GetTypeId(), 1u);
}

TEST(AkimaElement, SizeErrors) {
    int status = 0;
    // Strategies 10 and 11 accept 2n numbers, or 2n + 1 with a floor. Five fits neither for three
    // knots, nor does four for one. The first number in the message is the knot count itself, not
    // doubled.
    EXPECT_EQ(errorText([&] {
                  CFunction f(10, {0.0, 1.0, 2.0}, {1, 2, 3, 4, 5}, status);
              }),
              "2*xValues.size() 3 != yValues.size() 5");
    EXPECT_EQ(errorText([&] {
                  CFunction f(11, {0.0}, {1, 2, 3, 4}, status);
              }),
              "2*xValues.size() 1 != yValues.size() 4");
    double y = 0.0;
    double dy = 0.0;
    EXPECT_EQ(errorText([&] {
                  CAkima().CalcInterpolation(0.5, y, dy, {0.0, 1.0}, {1.0}, {0.0, 0.0}, 0);
              }),
              "CalcInterpolation failed because y.size() 1!= x.size() 2");
}

TEST(AkimaElement, FewKnots) {
    const CAkima akima;
    // Starting at -1 shows that the zeros expected below are really written.
    double y = -1.0;
    double dy = -1.0;
    akima.CalcInterpolation(5.0, y, dy, {}, {}, {}, 0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(dy, 0.0);
    // With one knot its value holds everywhere and its slope 2 is ignored, so dy is 0.
    akima.CalcInterpolation(5.0, y, dy, {1.0}, {3.0}, {2.0}, 0);
    EXPECT_EQ(y, 3.0);
    EXPECT_EQ(dy, 0.0);
    // Two knots: the line through the first knot with the first slope, everywhere.
    akima.CalcInterpolation(3.0, y, dy, {0.0, 1.0}, {1.0, 2.0}, {0.5, 9.0}, 0);
    EXPECT_EQ(y, 2.5);
    EXPECT_EQ(dy, 0.5);
    // With -1 as the last argument the same point beyond the last knot gives the end value 2 and
    // slope 0, instead of 1 + 0.5 * 3 = 2.5.
    akima.CalcInterpolation(3.0, y, dy, {0.0, 1.0}, {1.0, 2.0}, {0.5, 9.0}, -1);
    EXPECT_EQ(y, 2.0);
    EXPECT_EQ(dy, 0.0);
}

}  // namespace
}  // namespace qorv::math
