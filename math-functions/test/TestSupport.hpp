/*
 * Builds a CFunction without options for the tests; a status other than 1 fails the calling test
 * but still returns the function.
 */
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "qorv/math/CFunction.hpp"

namespace qorv::math::test {

inline CFunction makeFunction(std::uint32_t strategy, const std::vector<double>& x,
                              const std::vector<double>& y) {
    int status = 0;
    CFunction f(strategy, x, y, status);
    EXPECT_EQ(status, 1);
    return f;
}

}  // namespace qorv::math::test
