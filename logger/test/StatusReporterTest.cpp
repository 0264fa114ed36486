/*
 * Pins the exact text of status lines and the channel each severity goes to. Two tests call the
 * formatter directly and compare its result; the last sends reports through the macros and
 * report_raw while stdout, stderr and the debug output are captured, then compares the three.
 */
#include "qorv/logging/impl/StatusReporter.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qorv/platform/DebugOutput.hpp"

namespace qorv::logging::impl {
namespace {

TEST(StatusReporter, LineShape) {
    EXPECT_EQ(format_status_line(0, "hello\n", "/src/a/File.cpp", 12),
              ">>>>>>>>|- INFO in [qorv-logconf:File.cpp:12] - hello\n");
    EXPECT_EQ(format_status_line(1, "m", "C:\\src\\Win.cpp", 3),
              ">>>>>>>>|- WARN in [qorv-logconf:Win.cpp:3] - m");
    EXPECT_EQ(format_status_line(2, "m", "F.cpp", 3),
              ">>>>>>>>|- ERROR in [qorv-logconf:F.cpp:3] - m");
    EXPECT_EQ(format_status_line(7, "m", "F.cpp", 3),
              ">>>>>>>>|- ??? in [qorv-logconf:F.cpp:3] - m");
}

TEST(StatusReporter, LongReportsAreCutAndPatternsInMessagesStayText) {
    const std::string longMessage(10000, 'm');
    // The prefix counts towards the limit, so the whole line, not just the message, is cut to
    // kStatusBufferSize - 1 characters.
    EXPECT_EQ(format_status_line(2, longMessage.c_str(), "F.cpp", 1).size(), kStatusBufferSize - 1);
    EXPECT_EQ(format_status_line(2, "%s%n%d", "F.cpp", 1),
              ">>>>>>>>|- ERROR in [qorv-logconf:F.cpp:1] - %s%n%d");
}

// The hook is a plain function without state, so it finds its string here; this must be set before
// the hook is installed.
std::string* debugCapture = nullptr;
void captureDebug(const char* text) {
    *debugCapture += text;
}

TEST(StatusReporter, ChannelsBySeverityAndDebuggerCopy) {
    std::string debug;
    debugCapture = &debug;
    const auto previous = platform::setDebugOutputFunction(&captureDebug);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    QORV_LOGCONF_STATUS(STATUS_INFO, "to stdout\n");
    QORV_LOGCONF_STATUSF(STATUS_WARN, "to stderr %d\n", 42);
    report_raw(STATUS_ERROR, "raw line\n");
    try {
        // The macro is given only a prefix, so it has to run inside a handler, where the exception
        // is still current.
        throw std::runtime_error("the error");
    } catch (...) {
        QORV_LOGCONF_EXCEPTION("prefix");
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // Done before `debug` goes out of scope, or a later report would append to a destroyed string.
    platform::setDebugOutputFunction(previous);
    EXPECT_THAT(out, ::testing::MatchesRegex(
                         ">>>>>>>>\\|- INFO in \\[qorv-logconf:StatusReporterTest.cpp:[0-9]+\\] - "
                         "to stdout\n"));
    EXPECT_THAT(err, ::testing::HasSubstr("WARN in [qorv-logconf:StatusReporterTest.cpp:"));
    EXPECT_THAT(err, ::testing::HasSubstr("] - to stderr 42\nraw line\n"));
    EXPECT_THAT(err, ::testing::HasSubstr("] - prefix:\n"));
    EXPECT_THAT(err, ::testing::HasSubstr("the error"));
    // Plain concatenation matches only because the one stdout report is sent before those to
    // stderr.
    EXPECT_EQ(debug, out + err);
}

}  // namespace
}  // namespace qorv::logging::impl
