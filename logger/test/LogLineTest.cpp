/*
 * Checks the text that formatLogLine builds from a timestamp, thread id, level, logger name and
 * message, and the shape of currentTimestamp. The timestamp is passed in as text, so whole lines
 * can be compared exactly; only the clock itself needs a pattern. The tests call the functions
 * directly and share no state.
 */
#include "qorv/logging/impl/LogLine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/regex.hpp>

namespace qorv::logging::impl {
namespace {

TEST(LogLine, LayoutPadsLevelAndWritesThreadIdWithoutLeadingZeros) {
    struct Case {
        Level::type level;
        const char* expected;
    };
    // INFO and WARN get one trailing space inside the brackets, so that the logger name starts in
    // the same column at each of the six levels.
    const Case cases[] = {
        {Level::TRACE, "2021-03-05 14:03:09.000512 [tid=0xabc] [TRACE] qorv.io.X: Opening x\n"},
        {Level::DEBUG, "2021-03-05 14:03:09.000512 [tid=0xabc] [DEBUG] qorv.io.X: Opening x\n"},
        {Level::INFO, "2021-03-05 14:03:09.000512 [tid=0xabc] [INFO ] qorv.io.X: Opening x\n"},
        {Level::WARN, "2021-03-05 14:03:09.000512 [tid=0xabc] [WARN ] qorv.io.X: Opening x\n"},
        {Level::ERROR, "2021-03-05 14:03:09.000512 [tid=0xabc] [ERROR] qorv.io.X: Opening x\n"},
        {Level::FATAL, "2021-03-05 14:03:09.000512 [tid=0xabc] [FATAL] qorv.io.X: Opening x\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatLogLine("2021-03-05 14:03:09.000512", 0x00000abc, c.level, "qorv.io.X",
                                "Opening x"),
                  c.expected);
    }
}

TEST(LogLine, ZeroThreadIdEmptyTextAndTextCutAtNul) {
    EXPECT_EQ(formatLogLine("T", 0, Level::INFO, "a", ""), "T [tid=0x0] [INFO ] a: \n");
    // The array is longer than its C string: the text is read up to the first NUL, so "after" does
    // not appear.
    const char text[] = "before\0after";
    EXPECT_EQ(formatLogLine("T", 1, Level::WARN, "a", text), "T [tid=0x1] [WARN ] a: before\n");
}

TEST(LogLine, InvalidOrdinalsRaise) {
    // The cast below lets values that match no enumerator reach the formatter, which must raise
    // and name the ordinal.
    for (int ordinal : {6, -1}) {
        try {
            formatLogLine("T", 1, static_cast<Level::type>(ordinal), "a", "x");
            FAIL() << ordinal;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Invalid logging level (ordinal value: " + std::to_string(ordinal) + ")");
        }
    }
}

TEST(LogLine, CurrentTimestampHasMicroseconds) {
    const boost::regex shape("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{6}");
    EXPECT_TRUE(boost::regex_match(currentTimestamp(), shape)) << currentTimestamp();
}

}  // namespace
}  // namespace qorv::logging::impl
