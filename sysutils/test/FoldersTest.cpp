/*
 * Tests the folder lookups, with the user's folders steered by environment guards and the system
 * data folder by registry store files that the fixture writes. The store cases run once with
 * raised errors and once with an error pointer, and both must agree. Further tests pin the length
 * limit and show that a reported error wins over the default.
 */
#include "qorv/sys/Folders.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>

#include "RegistryFixture.hpp"
#include "qorv/sys/Process.hpp"
#include "qorv/test/EnvironmentGuard.hpp"

namespace {

using namespace qorv::sys;
using qorv::test::EnvironmentGuard;

TEST(Folders, ExecutableAndUserFolders) {
    // Holds as long as the test program is built under this name.
    EXPECT_EQ(executablePath().filename(), "qorv_sysutils_tests");
    EXPECT_TRUE(executablePath().is_absolute());
    EnvironmentGuard home("HOME", "/home/tester");
    // With no value here, the data folder has to be derived from HOME.
    EnvironmentGuard data("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(userHome(), "/home/tester");
    EXPECT_EQ(userDataHome(), "/home/tester/.local/share");
    EXPECT_EQ(currentProcessId(), static_cast<std::uint32_t>(::getpid()));
    EXPECT_NE(currentThreadId(), 0u);
}

TEST(Folders, PathExistsForAnyKindAndQuietlyNotForMissingPaths) {
    qorv::test::TempFolder folder;
    boost::system::error_code error;
    EXPECT_TRUE(pathExists(folder.path(), error));
    EXPECT_FALSE(error);
    EXPECT_FALSE(pathExists(folder.path() / "missing.txt", error));
    // pathExists clears the code for a missing path, so the caller sees a plain no.
    EXPECT_FALSE(error);
    // A device counts as existing too, since the check does not ask for a regular file.
    EXPECT_TRUE(pathExists("/dev/null", error));
}

class SystemDataHome : public qorv::test::RegistryFixture {};

TEST_F(SystemDataHome, RegistryValueOrDefault) {
    // The hex cases list UTF-16 bytes, low byte first. 24,00,58,00 reads "$X"; 44,00,3a,00 reads
    // "D:" and the zero pair after it ends the text; the five bytes 2f,00,61,00,62 hold two whole
    // characters, "/a", and the last byte is dropped.
    struct Case {
        const char* label;
        std::string store;  // empty: no store file at all
        bool useDefault;
        std::string expected;
    } cases[] = {
        {"no store, default", "", true, kDefaultSystemDataFolder},
        {"no store, no default", "", false, ""},
        {"other key", "[HKLM\\SOFTWARE\\Other]\n\"LogFiles\"=\"/x\"\n", true,
         kDefaultSystemDataFolder},
        {"value", "[HKLM\\SOFTWARE\\Halcor Pelvane\\KWPSAll]\n\"LogFiles\"=\"/srv/qorv\"\n", false,
         "/srv/qorv"},
        {"key case", "[hklm\\software\\halcor pelvane\\kwpsall]\n\"logfiles\"=\"/srv/q\"\n", true,
         "/srv/q"},
        {"empty value", "[HKLM\\SOFTWARE\\Halcor Pelvane\\KWPSAll]\n\"LogFiles\"=\"\"\n", true, ""},
        {"expandable, not expanded",
         "[HKLM\\SOFTWARE\\Halcor Pelvane\\KWPSAll]\n\"LogFiles\"=hex(2):24,00,58,00,00,00\n", true,
         "$X"},
        {"zero inside",
         "[HKLM\\SOFTWARE\\Halcor Pelvane\\KWPSAll]\n"
         "\"LogFiles\"=hex(1):44,00,3a,00,00,00,44,00,61,00\n",
         true, "D:"},
        {"no final zero, odd byte",
         "[HKLM\\SOFTWARE\\Halcor Pelvane\\KWPSAll]\n"
         "\"LogFiles\"=hex(1):2f,00,61,00,62\n",
         true, "/a"},
    };
    for (const auto& c : cases) {
        // Each case starts without the store of the one before; removing a file that is not there
        // is no error.
        boost::filesystem::remove(storeFile());
        if (!c.store.empty()) {
            writeStore(c.store);
        }
        EXPECT_EQ(systemDataHome(c.useDefault), c.expected) << c.label;
        // Starts with a code already set, so the check below proves that success and a missing
        // value both clear it.
        boost::system::error_code error(1, boost::system::system_category());
        EXPECT_EQ(systemDataHome(c.useDefault, &error), c.expected) << c.label;
        EXPECT_FALSE(error) << c.label;
    }
}

// A final zero counts toward the limit when there is one: 65535 characters with it pass, 65536
// pass without it, and 65536 with it make 65537 and fail.
TEST_F(SystemDataHome, LengthLimitIs65536CharactersWithTheFinalZero) {
    writeSystemDataValue(hexString(65535, true, 0));  // 131072 bytes
    EXPECT_EQ(systemDataHome(true).string(), std::string(65535, 'a'));
    writeSystemDataValue(hexString(65536, false, 1));  // 131073 bytes: the odd byte is dropped
    EXPECT_EQ(systemDataHome(true).string(), std::string(65536, 'a'));
    writeSystemDataValue(hexString(65536, true, 0));  // 131074 bytes
    boost::system::error_code error;
    // The result is empty although the default was asked for, because the error is set.
    EXPECT_EQ(systemDataHome(true, &error), "");
    EXPECT_EQ(error.value(), 13);
}

// A value of the wrong type is a failure, not a missing value, so the caller gets the code and an
// empty path rather than a default that would mask the bad entry.
TEST_F(SystemDataHome, ReportedErrorsSuppressTheDefault) {
    writeSystemDataValue("dword:00000004");
    boost::system::error_code error;
    EXPECT_EQ(systemDataHome(true, &error), "");
    EXPECT_EQ(error.value(), 13);
    EXPECT_EQ(error.category(), qorv::platform::registry::category());
}

}  // namespace
