/*
 * Exercises the way from an address to the module that holds it, and from a name to a function the
 * executable exports. The exported function above the tests serves both: its address must lead to
 * the executable, and its name must lead back to a callable function returning 42. Addresses
 * inside libc stand for a shared library, and a stack address for memory no module owns.
 */
#include "qorv/platform/Module.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "qorv/platform/Process.hpp"

// Hosts export their configuration functions this way (with -rdynamic).
extern "C" __attribute__((visibility("default"))) int qorv_platform_test_export() {
    return 42;
}

namespace {

using namespace qorv::platform;

TEST(Module, AddressInTheExecutableGivesTheExecutableModule) {
    ModuleHandle self =
        acquireModuleContaining(reinterpret_cast<const void*>(&qorv_platform_test_export));
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self, executableModule());
    EXPECT_TRUE(releaseModule(self));
}

TEST(Module, AddressInASharedLibraryPinsThatLibrary) {
    ModuleHandle libc = acquireModuleContaining(reinterpret_cast<const void*>(&::getpid));
    ASSERT_NE(libc, nullptr);
    EXPECT_NE(libc, executableModule());
    // A second address in the same library gives the same handle but takes a further reference,
    // hence the two releases below.
    EXPECT_EQ(acquireModuleContaining(reinterpret_cast<const void*>(&::getppid)), libc);
    EXPECT_TRUE(releaseModule(libc));
    EXPECT_TRUE(releaseModule(libc));
}

TEST(Module, UnknownAddressesPinNothing) {
    EXPECT_EQ(acquireModuleContaining(nullptr), nullptr);
    // A local variable lies in no loaded file, so the lookup has nothing to pin.
    int onTheStack = 0;
    EXPECT_EQ(acquireModuleContaining(&onTheStack), nullptr);
    EXPECT_FALSE(releaseModule(nullptr));
}

TEST(Module, ModulePathsAreFullPaths) {
    boost::system::error_code error;
    const std::string executable = executablePath(error);
    ASSERT_FALSE(executable.empty()) << error.message();
    EXPECT_EQ(modulePathContaining(reinterpret_cast<const void*>(&qorv_platform_test_export)),
              executable);
    const std::string libc = modulePathContaining(reinterpret_cast<const void*>(&::getpid));
    EXPECT_EQ(libc.front(), '/') << libc;
    EXPECT_NE(libc.find("libc.so"), std::string::npos) << libc;
    int onTheStack = 0;
    EXPECT_EQ(modulePathContaining(&onTheStack), "");
    EXPECT_EQ(modulePathContaining(nullptr), "");
}

TEST(Module, ExecutableExportsAreFoundButNotThoseOfItsLibraries) {
    auto* function = findExecutableFunction<int()>("qorv_platform_test_export");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function(), 42);
    EXPECT_EQ(findExecutableExport("getpid"), nullptr);  // a libc export
    EXPECT_EQ(findExecutableExport("qorv_no_such_export"), nullptr);
    EXPECT_EQ(findExecutableExport(nullptr), nullptr);
}

}  // namespace
