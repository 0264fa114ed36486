/*
 * Tests environment lookups against real variables of the process, which guards set for the length
 * of a scope. The cases cover empty, unset and non-ASCII values, long and non-ASCII names, and
 * lookups from several threads at once.
 */
#include "qorv/sys/Environment.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "qorv/test/EnvironmentGuard.hpp"

namespace {

using qorv::sys::utf8::getenvvar;
using qorv::test::EnvironmentGuard;

TEST(Environment, SetEmptyAndUnsetVariables) {
    {
        EnvironmentGuard empty("QORV_SYSUTILS_TEST_VAR", "");
        EXPECT_EQ(getenvvar("QORV_SYSUTILS_TEST_VAR"), std::optional<std::string>(""));
    }
    // The first guard is gone by now. An unset variable must give nothing, as opposed to the empty
    // string above.
    EXPECT_EQ(getenvvar("QORV_SYSUTILS_TEST_VAR"), std::nullopt);
    EnvironmentGuard set("QORV_SYSUTILS_TEST_VAR", "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(getenvvar("QORV_SYSUTILS_TEST_VAR"), std::optional<std::string>("\xC3\xA9t\xC3\xA9"));
}

TEST(Environment, NamesOfNonAsciiAndManyBytesAreLookedUp) {
    const std::string longName(300, 'Q');
    EnvironmentGuard one(longName, "long");
    EnvironmentGuard two("QORV_\xC3\x84", "umlaut");
    EXPECT_EQ(getenvvar(longName), std::optional<std::string>("long"));
    EXPECT_EQ(getenvvar("QORV_\xC3\x84"), std::optional<std::string>("umlaut"));
}

TEST(Environment, ConcurrentLookupsAgree) {
    EnvironmentGuard set("QORV_SYSUTILS_TEST_VAR", "value");
    std::vector<std::thread> threads;
    // Each thread writes its own element, so the counters need no lock; they are read after the
    // joins.
    std::vector<int> hits(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                hits[t] +=
                    getenvvar("QORV_SYSUTILS_TEST_VAR") == std::optional<std::string>("value");
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const int h : hits) {
        EXPECT_EQ(h, 200);
    }
}

}  // namespace
