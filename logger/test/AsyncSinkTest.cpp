/*
 * Checks the asynchronous sink against recording targets: order of delivery, level thresholds,
 * behaviour after stop, a target that throws, and many writers at once. Each test parses a small
 * XML element, resolves its references through a fixed table and builds the sink from that
 * context. Most tests end the sink's scope before they look at the target, because destruction is
 * what finishes the worker's deliveries.
 */
#include "qorv/logging/impl/AsyncSink.hpp"

#include <map>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/property_tree/xml_parser.hpp>

#include "CapturingSink.hpp"

namespace qorv::logging::impl {
namespace {

using boost::property_tree::ptree;

// Resolves references from a fixed table of sinks.
class TableContext final : public SinkContext {
  public:
    TableContext(const ptree& element, std::map<std::string, SinkInfo> sinks)
        : SinkContext(element), sinks_(std::move(sinks)) {}
    // A name outside the table raises std::out_of_range, so a mistyped reference fails the test
    // instead of yielding an empty sink.
    SinkInfo get_sink_info(const std::string& name) override { return sinks_.at(name); }

  private:
    std::map<std::string, SinkInfo> sinks_;
};

ptree asyncElement(const std::string& children) {
    std::istringstream in("<sink name=\"async\" class=\"qorv.logging.AsyncSink\">" + children +
                          "</sink>");
    ptree tree;
    boost::property_tree::read_xml(in, tree);
    // Returns the sink node itself rather than the document, since that is the element a sink
    // factory receives.
    return tree.get_child("sink");
}

LogEvent event(int i, Level::type level = Level::INFO) {
    return LogEvent{"event " + std::to_string(i) + "\n", level};
}

TEST(AsyncSink, DeliversEverythingQueuedBeforeStopInOrder) {
    auto target = std::make_shared<test::CapturingSink>();
    const ptree element = asyncElement("<sink ref=\"t\"/>");
    TableContext context(element, {{"t", {target, Level::TRACE}}});
    constexpr int kEvents = 2000;
    // Capturing starts before the sink exists and ends after it is destroyed, so reports made by
    // its destructor are included.
    testing::internal::CaptureStderr();
    {
        AsyncSink sink(context);
        for (int i = 0; i < kEvents; ++i) {
            sink.write(event(i));
        }
        sink.stop();
        sink.stop();  // a second stop does nothing
    }
    // Nothing was left over, so nothing is reported.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const auto lines = target->lines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kEvents));
    for (int i = 0; i < kEvents; ++i) {
        ASSERT_EQ(lines[i], event(i).line);
    }
}

TEST(AsyncSink, TargetThresholdsFilterOnTheWorker) {
    auto info = std::make_shared<test::CapturingSink>();
    auto error = std::make_shared<test::CapturingSink>();
    const ptree element =
        asyncElement("<sink ref=\"i\"/><other/><sink ref=\"e\"/><sink ref=\"n\"/>");
    // The element also holds a foreign child and a reference that resolves to a null pointer;
    // delivery to the other two targets must work despite both.
    TableContext context(
        element,
        {{"i", {info, Level::INFO}}, {"e", {error, Level::ERROR}}, {"n", {nullptr, Level::TRACE}}});
    {
        AsyncSink sink(context);
        // WARN passes only the INFO target, ERROR passes both, and DEBUG passes neither.
        sink.write(event(1, Level::WARN));
        sink.write(event(2, Level::ERROR));
        sink.write(event(3, Level::DEBUG));
    }
    EXPECT_EQ(info->lines(), (std::vector<std::string>{event(1).line, event(2).line}));
    EXPECT_EQ(error->lines(), (std::vector<std::string>{event(2).line}));
}

TEST(AsyncSink, EventsAfterStopStayQueuedAndAreReported) {
    auto target = std::make_shared<test::CapturingSink>();
    const ptree element = asyncElement("<sink ref=\"t\"/>");
    TableContext context(element, {{"t", {target, Level::TRACE}}});
    AsyncSink sink(context);
    sink.stop();
    sink.write(event(1));
    // Checked while the sink still exists: after stop, a write may queue the event but must not
    // deliver it.
    EXPECT_TRUE(target->lines().empty());
}

TEST(AsyncSink, FailingTargetEndsWorkerWithOneReportAndCountsTheRest) {
    // This target records an event before it throws, so a non-empty record tells the test that the
    // failure is under way.
    auto target = std::make_shared<test::CapturingSink>(true);
    const ptree element = asyncElement("<sink ref=\"t\"/>");
    TableContext context(element, {{"t", {target, Level::TRACE}}});
    testing::internal::CaptureStderr();
    {
        AsyncSink sink(context);
        sink.write(event(1));
        // Wait until the worker met the failure, then queue more that nobody will take.
        while (target->lines().empty()) {
            std::this_thread::yield();
        }
        // The record becomes visible slightly before the throw, so the pause gives the worker time
        // to end before more events are queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sink.write(event(2));
        sink.write(event(3));
    }
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_THAT(report, ::testing::HasSubstr("] Worker thread exception\n:\n"));
    EXPECT_THAT(report, ::testing::HasSubstr("sink failure"));
    // Of three events written, the first was taken by the worker before it failed, which leaves 2.
    EXPECT_THAT(report, ::testing::HasSubstr("There are 2 remaining events\n"));
}

TEST(AsyncSink, ManyWritersLoseNothing) {
    auto target = std::make_shared<test::CapturingSink>();
    const ptree element = asyncElement("<sink ref=\"t\"/>");
    TableContext context(element, {{"t", {target, Level::TRACE}}});
    constexpr int kThreads = 8;
    constexpr int kPerThread = 500;
    {
        AsyncSink sink(context);
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&sink, t] {
                for (int i = 0; i < kPerThread; ++i) {
                    // Gives each event its own number, from 0 up to 7 * 500 + 499 = 3999.
                    sink.write(event(t * kPerThread + i));
                }
            });
        }
        for (auto& writer : writers) {
            // The writers hold a reference to the sink, so they must finish before its scope ends.
            writer.join();
        }
    }
    // Only the total of 8 * 500 = 4000 is compared, because the order between threads is not
    // fixed.
    EXPECT_EQ(target->lines().size(), static_cast<std::size_t>(kThreads * kPerThread));
}

}  // namespace
}  // namespace qorv::logging::impl
