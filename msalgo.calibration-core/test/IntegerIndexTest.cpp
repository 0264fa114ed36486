/*
 * Checks how a fractional index becomes a 32-bit integer, with one test instance for each row of a
 * value table that covers halves, negative values, the limits of the range, infinities and NaN.
 */
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "qorv/calibration/Transformation/IntegerIndex.hpp"

namespace qorv::calibration::Transformation {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct Case {
    double fractional;
    std::int32_t expected;
};

class IntegerIndexCase : public ::testing::TestWithParam<Case> {};

TEST_P(IntegerIndexCase, AddsHalfAndTruncatesTowardZero) {
    EXPECT_EQ(GetParam().expected, toIntegerIndex(GetParam().fractional))
        << "fractional index " << GetParam().fractional;
}

INSTANTIATE_TEST_SUITE_P(
    Values, IntegerIndexCase,
    ::testing::Values(Case{2.5, 3}, Case{2.4999, 2}, Case{0.0, 0}, Case{-0.5, 0}, Case{-0.7, 0},
                      Case{-1.2, 0}, Case{-1.6, -1}, Case{-1.7, -1}, Case{10.5, 11}, Case{10.4, 10},
                      // The edges of the 32-bit range and beyond them.
                      Case{2147483646.4, kMax - 1}, Case{2147483646.5, kMax},
                      Case{2147483647.49, kMax}, Case{2147483647.5, kMax}, Case{1e300, kMax},
                      Case{std::numeric_limits<double>::infinity(), kMax},
                      Case{-2147483648.5, kMin}, Case{-2147483649.0, kMin}, Case{-1e300, kMin},
                      Case{-std::numeric_limits<double>::infinity(), kMin},
                      Case{std::numeric_limits<double>::quiet_NaN(), kMin}));

}  // namespace
}  // namespace qorv::calibration::Transformation
