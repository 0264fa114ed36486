#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>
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

// The message of what `call` raises as a std::exception, or "" when it raises nothing.
template <class Call>
std::string messageOf(const Call& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace qorv::math::test
