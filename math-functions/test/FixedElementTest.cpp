/*
 * Checks strategies 7 and 8, linear bars and a Haar expansion, plus constant bars built directly
 * from the implementation class. Expected values are worked out by hand or interpolated from the
 * input data. Details that plain evaluation cannot show, such as mirrored knots and level offsets,
 * are read through GetImplementation().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "TestSupport.hpp"
#include "cfunction/CFixedElementFunction.hpp"
#include "qorv/test/ErrorText.hpp"

namespace qorv::math {
namespace {

using qorv::test::errorText;
using test::makeFunction;

TEST(FixedElementFunction, LinearBars) {
    const CFunction f = makeFunction(7, {0.0, 1.0, 2.0}, {0.0, 10.0, 0.0});
    EXPECT_EQ(f(0.5, 1), 5.0);
    EXPECT_EQ(f(1.0, 1), 10.0);
    EXPECT_EQ(f(1.5, 1), 5.0);
    EXPECT_EQ(f(3.0, 1), 0.0);  // no bar holds it
    // Just past the last knot the last bar's line still continues: 10 - 10 * (1 + 5e-9) = -5e-8.
    // At 3.0 the result is 0 instead.
    EXPECT_NEAR(f(2.0 + 5e-9, 1), -5e-8, 1e-15);
    EXPECT_EQ(f(0.25, 1), 2.5);  // after a wrap from the last bar
    // Type ids are numbered apart from strategies: strategy 7 yields id 2.
    EXPECT_EQ(f.GetImplementation()->GetTypeId(), 2u);
    EXPECT_NEAR(f.GetImplementation()->Derivative(0.5, 1), 10.0, 1e-6);

    // One knot spans no bar, so the result is 0 even at the knot itself, not the stored 3. Empty
    // data is accepted too and evaluates to 0.
    EXPECT_EQ(makeFunction(7, {4.0}, {3.0})(4.0, 1), 0.0);
    CFunction empty;
    EXPECT_EQ(empty.Init(7, {}, {}, {}), 1);
    EXPECT_EQ(empty(1.0, 1), 0.0);
}

TEST(FixedElementFunction, ConstantBarsAreNormalisedByIndexSpan) {
    CFixedElementFunction f(CFixedElementFunction::kKindConst);
    int status = 0;
    f.Init({0.0, 1.0, 3.0}, {2.0, 4.0, 6.0}, status);
    EXPECT_EQ(f(0.5, 1), 2.0);
    // The second bar is 2 wide in x but spans one index, so its value stays 4; dividing by the x
    // width would give 2.
    EXPECT_EQ(f(2.0, 1), 4.0);
}

TEST(FixedElementFunction, HaarOfTwoPoints) {
    const CFunction f = makeFunction(8, {0.0, 1.0}, {0.0, 4.0});
    // Linear data from 0 to 4 has the quarter point values 1 and 3, which the two halves return.
    // The midpoint 0.5 counts to the left half, the end 1.0 to the right one.
    EXPECT_DOUBLE_EQ(f(0.2, 1), 1.0);
    EXPECT_DOUBLE_EQ(f(0.5, 1), 1.0);
    EXPECT_DOUBLE_EQ(f(0.7, 1), 3.0);
    EXPECT_DOUBLE_EQ(f(1.0, 1), 3.0);
}

// The expansion is complete on the half intervals: at any point strictly inside a half interval
// it gives back the linearly interpolated data at that half's quarter point.
TEST(FixedElementFunction, HaarReproducesQuarterPointValues) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> gap(0.1, 1.0);
    std::uniform_real_distribution<double> value(-4.0, 4.0);
    // 3, 5, 9 and 17 are of the form 2^k + 1; 6 and 12 are not and so need mirrored points.
    for (std::size_t n : {3u, 5u, 6u, 9u, 12u, 17u}) {
        std::vector<double> x{0.0};
        while (x.size() < n) {
            x.push_back(x.back() + gap(rng));
        }
        std::vector<double> y(n);
        std::generate(y.begin(), y.end(), [&] { return value(rng); });
        const CFunction f = makeFunction(8, x, y);
        for (std::size_t j = 0; j + 1 < n; ++j) {
            const double width = x[j + 1] - x[j];
            const double y1 = y[j] + 0.25 * (y[j + 1] - y[j]);
            const double y3 = y[j] + 0.75 * (y[j + 1] - y[j]);
            // The offsets stay clear of 0.5, where the expansion jumps from one half's value to
            // the other's.
            for (double at : {0.1, 0.25, 0.4}) {
                EXPECT_NEAR(f(x[j] + at * width, 1), y1, 1e-9) << "n " << n << " j " << j;
                EXPECT_NEAR(f(x[j] + (1.0 - at) * width, 1), y3, 1e-9) << "n " << n << " j " << j;
            }
        }
    }
}

TEST(FixedElementFunction, HaarMirrorsUpToTwoToTheKPlusOnePoints) {
    const std::vector<double> x{0.0, 1.0, 2.0, 4.0, 5.0, 7.0};
    const CFunction f = makeFunction(8, x, {1, 2, 3, 4, 5, 6});
    std::vector<double> xs;
    f.GetImplementation()->GetXValues(xs);
    // Six points grow to 9 = 2^3 + 1 by reflection about the last knot 7: 14 - 5 = 9, 14 - 4 = 10,
    // 14 - 2 = 12.
    EXPECT_EQ(xs, (std::vector<double>{0, 1, 2, 4, 5, 7, 9, 10, 12}));
    const auto& imp = static_cast<const CFixedElementFunction&>(*f.GetImplementation());
    // Neighbouring starts differ by 1, 2, 4 and 8: each level holds twice as many entries as the
    // one before.
    EXPECT_EQ(imp.LevelStarts(), (std::vector<std::uint32_t>{0, 1, 3, 7, 15}));
    EXPECT_EQ(imp.SearchMode(), 5u);
}

TEST(FixedElementFunction, HaarNeedsTwoPointsAndAllValues) {
    int status = 0;
    EXPECT_EQ(errorText([&] { CFunction f(8, {1.0}, {1.0}, status); }),
              "not initialized correctly, Haar levels need two xValues");
    // The failed construction still reports its code through the status reference.
    EXPECT_EQ(status, 2101);
    EXPECT_EQ(errorText([&] {
                  CFunction f(8, {0.0, 1.0, 2.0}, {1.0}, status);
              }),
              "not initialized correctly, yValues.size() < xValues.size()");
}

TEST(FixedElementFunction, ClonesEvaluateAlike) {
    const CFunction f = makeFunction(8, {0.0, 1.0, 2.0, 3.0}, {1.0, -1.0, 2.0, 0.5});
    const CFunction copy(f);
    for (double x = 0.05; x < 3.0; x += 0.1) {
        EXPECT_EQ(copy(x, 1), f(x, 1)) << x;
    }
}

}  // namespace
}  // namespace qorv::math
