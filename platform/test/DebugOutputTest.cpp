/*
 * Checks that the debug output channel can be replaced and put back, and that console detection
 * follows the real state of standard error. The channel takes a plain function pointer, so the
 * captured texts sit in a file-wide vector that must be cleared before use.
 */
#include "qorv/platform/DebugOutput.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qorv/platform/Console.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace qorv::platform;

std::vector<std::string> captured;
void capture(const char* text) {
    captured.emplace_back(text);
}

TEST(DebugOutput, ReplacedChannelReceivesEachTextAndCanBeRestored) {
    captured.clear();
    const DebugOutputFunction original = setDebugOutputFunction(&capture);
    debugOutput("first\n");
    debugOutput(nullptr);
    debugOutput("second");
    EXPECT_EQ(setDebugOutputFunction(original), &capture);
    debugOutput("to the system log");
    // The null text left no entry, and the third went to the restored function.
    EXPECT_EQ(captured, (std::vector<std::string>{"first\n", "second"}));
    // Null restores the system log, which is the function found in place at the start.
    setDebugOutputFunction(&capture);
    EXPECT_EQ(setDebugOutputFunction(nullptr), &capture);
    EXPECT_EQ(setDebugOutputFunction(nullptr), original);
}

TEST(Console, PresentWhileStandardErrorIsOpen) {
    EXPECT_TRUE(hasConsole());
    const int saved = ::dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    ::close(STDERR_FILENO);
    // Kept in a variable while descriptor 2 is closed, and checked once standard error is back.
    const bool withoutStderr = hasConsole();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    EXPECT_FALSE(withoutStderr);
    EXPECT_TRUE(hasConsole());
}

TEST(Console, PipeIsNoTerminal) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_FALSE(isTerminal(ends[1]));
    EXPECT_FALSE(isTerminal(-1));
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
