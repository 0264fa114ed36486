/*
 * Compares the reported ids with the kernel's own and checks the path of the running program.
 */
#include "qorv/platform/Process.hpp"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace {

using namespace qorv::platform;

TEST(Process, IdsAreTheKernelsProcessAndThreadIds) {
    EXPECT_EQ(processId(), static_cast<std::uint32_t>(::getpid()));
    EXPECT_EQ(threadId(), static_cast<std::uint32_t>(::syscall(SYS_gettid)));
    // The main thread's id is the process id; any other thread has its own.
    std::uint32_t other = 0;
    // Joining at once makes the write to the captured variable visible before it is read.
    std::thread([&] { other = threadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, threadId());
}

TEST(Process, ExecutablePathIsTheTestProgramItself) {
    // Starts out as a failure, so the check below proves that success clears it.
    boost::system::error_code error(1, boost::system::system_category());
    const std::string path = executablePath(error);
    EXPECT_FALSE(error);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "qorv_platform_tests");
}

}  // namespace
