/*
 * Drives log records, direct logger calls and logFormatted through a logger built by hand on a
 * capturing sink, without a configuration. Text streamed into a LogRecord is gathered and reaches
 * the sink as one event when the record is destroyed, which is why records are temporaries or sit
 * in their own block before the sink is examined. Failures while writing or formatting must end as
 * an ERROR line and not as an exception.
 */
#include "qorv/logging/LogRecord.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CapturingSink.hpp"
#include "qorv/logging/LogFormatted.hpp"
#include "qorv/logging/LoggerImpl.hpp"

namespace qorv::logging {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// The argument is the logger's own threshold, while its one sink passes everything from TRACE up,
// so the filtering seen through this helper comes from the logger.
struct TestLogger {
    explicit TestLogger(Level::type threshold, bool failing = false)
        : sink(std::make_shared<test::CapturingSink>(failing)),
          logger(std::make_shared<Logger::Impl>(
              "qorv.test.Record", threshold, std::vector<impl::SinkInfo>{{sink, Level::TRACE}})) {}
    // Must stay declared before logger: members are initialised in declaration order, and logger's
    // initialiser uses this pointer.
    std::shared_ptr<test::CapturingSink> sink;
    Logger logger;
};

TEST(LogRecord, StreamsTextsNumbersBooleansAndEndl) {
    TestLogger t(Level::DEBUG);
    {
        LogRecord record(t.logger, Level::INFO);
        // std::endl only adds a newline to the text, so both lines arrive as one event; true
        // prints as 1.
        record << "n=" << 42u << " i=" << -7 << " b=" << true << std::string(" s") << std::endl
               << 1.5;
    }
    const auto lines = t.sink->lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_THAT(lines[0], EndsWith("] [INFO ] qorv.test.Record: n=42 i=-7 b=1 s\n1.5\n"));
    EXPECT_EQ(t.sink->events()[0].level, Level::INFO);
}

TEST(LogRecord, EnabledRecordWithoutTextEmitsEmptyText) {
    TestLogger t(Level::INFO);
    { LogRecord record(errorTarget(t.logger)); }
    ASSERT_EQ(t.sink->lines().size(), 1U);
    EXPECT_THAT(t.sink->lines()[0], EndsWith("] [ERROR] qorv.test.Record: \n"));
}

int evaluations = 0;
int counted() {
    ++evaluations;
    return 1;
}

TEST(LogRecord, DisabledLevelComposesNothing) {
    TestLogger t(Level::WARN);
    // The counter is global and keeps its value between runs of the test in one process, so it is
    // reset before use.
    evaluations = 0;
    // The macro skips the whole streamed expression when the level is off, so counted() is not
    // called.
    QORV_LOG(t.logger, INFO) << counted();
    { LogRecord(infoTarget(t.logger)) << "x" << 5; }
    EXPECT_EQ(evaluations, 0);
    EXPECT_TRUE(t.sink->lines().empty());
    QORV_LOG(t.logger, WARN) << counted();
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(t.sink->lines().size(), 1U);
}

TEST(LogRecord, FailingSinkIsReportedOnTheSameLoggerAndNeverRaises) {
    TestLogger t(Level::TRACE, true);
    EXPECT_NO_THROW({ LogRecord(t.logger, Level::INFO) << "text"; });
    const auto lines = t.sink->lines();
    // The original line, then the report (which fails again and is dropped).
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_THAT(lines[0], EndsWith("[INFO ] qorv.test.Record: text\n"));
    EXPECT_THAT(lines[1], HasSubstr("[ERROR] qorv.test.Record: "));
    EXPECT_THAT(lines[1], HasSubstr("sink failure"));
}

TEST(LogRecord, LoggerChecksLevels) {
    TestLogger t(Level::INFO);
    EXPECT_FALSE(t.logger.isEnabled(Level::DEBUG));
    EXPECT_TRUE(t.logger.isEnabled(Level::INFO));
    for (int ordinal : {6, -1}) {
        try {
            t.logger.isEnabled(static_cast<Level::type>(ordinal));
            FAIL();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Invalid logging level (ordinal value: " + std::to_string(ordinal) + ")");
        }
    }
    t.logger.log(Level::DEBUG, "dropped");
    t.logger.log(Level::WARN, "kept");
    EXPECT_EQ(t.sink->lines().size(), 1U);
}

TEST(LogRecord, SinkThresholdsAreAppliedPerSink) {
    auto low = std::make_shared<test::CapturingSink>();
    auto high = std::make_shared<test::CapturingSink>();
    Logger logger(std::make_shared<Logger::Impl>(
        "a", Level::TRACE, std::vector<impl::SinkInfo>{{low, Level::INFO}, {high, Level::ERROR}}));
    // WARN passes only the INFO sink and ERROR passes both, which gives 2 lines and 1.
    logger.log(Level::WARN, "w");
    logger.log(Level::ERROR, "e");
    EXPECT_EQ(low->lines().size(), 2U);
    EXPECT_EQ(high->lines().size(), 1U);
}

TEST(LogFormatted, QuotesThePathAndHonoursTheLevel) {
    TestLogger t(Level::INFO);
    // The path is quoted with & as the escape character, so each inner quote and each & gains one
    // in front.
    logFormatted(t.logger, Level::INFO, "Opening %1% at %2%", "x", "/a/b \"c\" & d");
    logFormatted(t.logger, Level::DEBUG, "%1% %2%", "not", "shown");
    // Three placeholders with two arguments make formatting fail, which accounts for the second
    // captured line.
    logFormatted(t.logger, Level::INFO, "%1% %2% %3%", "too few", "arguments");
    const auto lines = t.sink->lines();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_THAT(lines[0], EndsWith(": Opening x at \"/a/b &\"c&\" && d\"\n"));
    // A bad format is reported at ERROR instead of raised.
    EXPECT_THAT(lines[1], HasSubstr("[ERROR]"));
}

}  // namespace
}  // namespace qorv::logging
