/*
 * Tests the path from Logger::getLogger to the configured sinks, with one configuration for the
 * whole program. Loggers are requested by name; the tests that log also hold a LogCapture, which
 * collects what the DebugOutputSink named capture receives. Because the configuration is read at
 * the first logger request, it cannot be varied per test, so the entries that different tests need
 * stand in it together.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qorv/logging/LogRecord.hpp"
#include "qorv/test/LogCapture.hpp"

// This test program's logging configuration (read once, at the first logger request).
QORV_TEST_LOGGING_CONFIGURATION(
    "<qorv-logconf><sink name=\"capture\" class=\"qorv.logging.DebugOutputSink\"/>"
    "<sink name=\"null\" class=\"qorv.logging.NullSink\"/>"
    "<root level=\"TRACE\"><sink ref=\"capture\"/></root>"
    "<logger name=\"qorv.test.quiet\"><sink ref=\"null\"/></logger>"
    "<logger name=\"qorv.test.warn\" level=\"WARN\"/></qorv-logconf>")

namespace qorv::logging {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

TEST(Registry, OneLoggerPerNameWritingToItsConfiguredSinks) {
    qorv::test::LogCapture capture;
    const Logger first = Logger::getLogger("qorv.test.Registry");
    const Logger second = Logger::getLogger("qorv.test.Registry");
    // name() returns a reference, so equal addresses show that both handles share one name object
    // and not just equal text.
    EXPECT_EQ(&first.name(), &second.name());
    EXPECT_TRUE(first.isEnabled(Level::TRACE));
    QORV_LOG(first, TRACE) << "value " << 3;
    EXPECT_THAT(capture.lines(),
                ElementsAre(MatchesRegex(".* \\[TRACE\\] qorv\\.test\\.Registry: value 3\n")));
}

TEST(Registry, EntriesSetLevelsAndSinks) {
    qorv::test::LogCapture capture;
    // This name has no entry of its own and falls under qorv.test.quiet, whose only sink is the
    // null sink; that leaves just FATAL enabled.
    const Logger quiet = Logger::getLogger("qorv.test.quiet.Child");
    EXPECT_FALSE(quiet.isEnabled(Level::ERROR));
    EXPECT_TRUE(quiet.isEnabled(Level::FATAL));
    QORV_LOG(quiet, FATAL) << "goes nowhere";
    const Logger warn = Logger::getLogger("qorv.test.warn");
    EXPECT_FALSE(warn.isEnabled(Level::INFO));
    QORV_LOG(warn, WARN) << "kept";
    EXPECT_THAT(capture.lines(),
                ElementsAre(MatchesRegex(".*\\[WARN \\] qorv\\.test\\.warn: kept\n")));
}

TEST(Registry, BadNamesRaise) {
    // Refused are the empty name, parts that start with a digit, empty parts between or after
    // dots, and blanks.
    const char* const names[] = {"", "1abc", "a..b", "a.", "a b", "a.1"};
    for (const char* name : names) {
        try {
            Logger::getLogger(name);
            ADD_FAILURE() << name;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid logger name: \"" + std::string(name) + "\"");
        }
    }
    try {
        Logger::getLogger(nullptr);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid logger name: <NULL>");
    }
}

}  // namespace
}  // namespace qorv::logging
