/*
 * Checks where the home and data folders come from as environment variables change. Guards set a
 * variable for one scope, so the cases do not affect one another.
 */
#include "qorv/platform/UserFolders.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "qorv/platform/Environment.hpp"
#include "qorv/test/EnvironmentGuard.hpp"

namespace {

using namespace qorv::platform;
using qorv::test::EnvironmentGuard;

TEST(UserFolders, HomeComesFromTheEnvironmentThenFromTheUserDatabase) {
    boost::system::error_code error;
    {
        EnvironmentGuard home("HOME", "/home/someone");
        EXPECT_EQ(userHomeFolder(error), "/home/someone");
        EXPECT_FALSE(error);
    }
    // An empty HOME counts as unset, and both lead to the user database. The cast gives the two
    // list elements one type, which the loop needs to deduce it.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        EnvironmentGuard home("HOME", value);
        const passwd* entry = ::getpwuid(::getuid());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(userHomeFolder(error), entry->pw_dir);
        EXPECT_FALSE(error);
    }
}

TEST(UserFolders, DataFolderTakesOnlyAnAbsoluteXdgDataHome) {
    // The trailing slash must not be doubled when .local/share is appended.
    EnvironmentGuard home("HOME", "/home/someone/");
    boost::system::error_code error;
    // A relative XDG_DATA_HOME is ignored just like an empty or unset one, without raising an
    // error.
    struct Case {
        const char* xdg;
        std::string expected;
    } cases[] = {{"/data/user", "/data/user"},
                 {"relative/data", "/home/someone/.local/share"},
                 {"", "/home/someone/.local/share"},
                 {nullptr, "/home/someone/.local/share"}};
    for (const auto& c : cases) {
        EnvironmentGuard xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(userDataFolder(error), c.expected) << (c.xdg ? c.xdg : "unset");
        EXPECT_FALSE(error);
    }
}

TEST(Environment, SetEmptyAndUnsetVariablesDiffer) {
    {
        EnvironmentGuard set("QORV_PLATFORM_TEST_VARIABLE", "");
        EXPECT_EQ(environmentValue("QORV_PLATFORM_TEST_VARIABLE"), std::optional<std::string>(""));
    }
    // Past the guard's scope the variable is gone, which gives no value rather than an empty one.
    EXPECT_EQ(environmentValue("QORV_PLATFORM_TEST_VARIABLE"), std::nullopt);
}

}  // namespace
