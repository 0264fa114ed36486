#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "qorv/algorithm/process-frames/algorithm/VariableWidth.hpp"
#include "qorv/test/ErrorText.hpp"

namespace qorv::algorithm::testing {
namespace {

using Widths = variableWidth<std::uint64_t>;
using Indices = std::vector<std::uint64_t>;

TEST(VariableWidth, WidthGrowsByTwoEveryTwiceTheWidthParameter) {
    Widths widths(5.0, 5.0, 0.5, 15000.0);
    EXPECT_EQ(widths.coverage(), 0u);
    widths.setWidths(100000);
    EXPECT_EQ(widths.coverage(), 100000u);
    EXPECT_EQ(widths.starts(), (Indices{0, 30001, 90001}));
    EXPECT_EQ(widths.ends(), (Indices{30000, 90000, 150000}));
    EXPECT_EQ(widths.widths(), (Indices{1, 3, 5}));
}

TEST(VariableWidth, NegativeBaseSkipsTheWidthsThatEndBeforeIndexZero) {
    // base = (100 - 400) / 2 = -150: x(1) = -130 and x(3) = -90 are below 0, x(5) = -50,
    // x(7) = -10, x(9) = 30.
    Widths widths(100.0, 400.0, 2.0, 10.0);
    widths.setWidths(60);
    EXPECT_EQ(widths.starts(), (Indices{0, 31}));
    EXPECT_EQ(widths.ends(), (Indices{30, 70}));
    EXPECT_EQ(widths.widths(), (Indices{9, 11}));
}

TEST(VariableWidth, ZeroCoverageLeavesTheTableEmpty) {
    Widths widths(0.0, 0.0, 1.0, 15000.0);
    widths.setWidths(0);
    EXPECT_TRUE(widths.widths().empty());
    EXPECT_EQ(widths.coverage(), 0u);
}

TEST(VariableWidth, CoverageIsStoredOnlyForATableBuiltInFull) {
    // Width 201 ends at 2 * 1 * 201 - 1000 < 0: nothing is ever covered.
    Widths unreachable(0.0, 1000.0, 1.0, 1.0);
    EXPECT_EQ(qorv::test::errorText<std::runtime_error>([&] { unreachable.setWidths(10); }),
              "setWidths() reached maximum width.");
    EXPECT_EQ(unreachable.coverage(), 0u);

    // A table that covers the first request but not a larger one keeps what it built and
    // claims no coverage, so a later request is not served from a short table.
    Widths limited(0.0, 0.0, 1.0, 1.0);
    limited.setWidths(100);
    EXPECT_EQ(limited.coverage(), 100u);
    EXPECT_EQ(qorv::test::errorText<std::runtime_error>([&] { limited.setWidths(1000); }),
              "setWidths() reached maximum width.");
    EXPECT_EQ(limited.coverage(), 0u);
    EXPECT_EQ(limited.widths().back(), 201u);
    EXPECT_EQ(limited.ends().back(), 402u);
}

TEST(VariableWidth, ZeroTimeBaseGivesADefinedTableOrTheMaximumWidthError) {
    // c0 above the delay: an infinite base, width 1 for every index.
    Widths wide(10.0, 5.0, 0.0, 15000.0);
    wide.setWidths(std::numeric_limits<std::uint64_t>::max() - 1);
    EXPECT_EQ(wide.widths(), (Indices{1}));
    EXPECT_EQ(wide.ends(), (Indices{std::numeric_limits<std::uint64_t>::max() - 1}));

    // c0 below or at the delay: a base of minus infinity or NaN covers nothing.
    for (const double c0 : {1.0, 5.0}) {
        Widths none(c0, 5.0, 0.0, 15000.0);
        EXPECT_EQ(qorv::test::errorText<std::runtime_error>([&] { none.setWidths(10); }),
                  "setWidths() reached maximum width.");
        EXPECT_EQ(none.coverage(), 0u);
    }
}

}  // namespace
}  // namespace qorv::algorithm::testing
