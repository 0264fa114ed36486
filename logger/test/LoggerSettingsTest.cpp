/*
 * Exercises the reading of a logging configuration from XML: which documents are refused and with
 * what message, and how a logger name is resolved to a level and a list of sinks. Most tests glue
 * small XML pieces into a body, build a LoggerSettings from it, and then either compare the raised
 * text or query rootSinks and lookup. Order within the body matters, since sinks have to come
 * before the root element and the root before loggers. The last two tests cover the outer
 * functions, which report a problem on stderr and do not raise.
 */
#include "qorv/logging/impl/LoggerSettings.hpp"

#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "qorv/logging/LoggerImpl.hpp"
#include "qorv/logging/impl/ConfigurationSearch.hpp"
#include "qorv/test/ErrorText.hpp"
#include "qorv/test/TempFolder.hpp"

namespace qorv::logging::impl {
namespace {

using boost::property_tree::ptree;
using ::testing::HasSubstr;

ptree document(const std::string& xml) {
    std::istringstream in(xml);
    ptree tree;
    boost::property_tree::read_xml(in, tree);
    return tree;
}

// Supplies the enclosing qorv-logconf element and a fresh mutex, so that no two calls share a
// lock.
LoggerSettings settingsOf(const std::string& body) {
    return LoggerSettings(std::make_shared<std::mutex>(),
                          document("<qorv-logconf>" + body + "</qorv-logconf>"));
}

// The settings are built inside the lambda, so that an error from the constructor is raised where
// errorText can turn it into the text to compare.
std::string ruleError(const std::string& body) {
    return qorv::test::errorText([&] { settingsOf(body); });
}

// The pieces are joined in the order sink, root, logger. kRoot refers to the sink named c, so a
// sink of that name has to stand in front of it.
const std::string kConsole = "<sink name=\"c\" class=\"qorv.logging.ConsoleSink\"/>";
const std::string kNull = "<sink name=\"n\" class=\"qorv.logging.NullSink\"/>";
const std::string kRoot = "<root level=\"INFO\"><sink ref=\"c\"/></root>";

TEST(LoggerSettings, EachRuleBreakRaisesItsMessage) {
    struct Case {
        std::string body;
        std::string message;
    };
    // The full message is compared. In the first case the root element is accepted after the first
    // kConsole, and the second kConsole is refused for its position before its duplicate name
    // counts. The last two cases omit a required attribute, and their text comes from the property
    // tree.
    const Case cases[] = {
        {kConsole + kRoot + kConsole, "<root> element before <sink> element"},
        {"<sink name=\"a b\" class=\"qorv.logging.ConsoleSink\"/>" + kRoot,
         "Invalid sink name provided: 'a b'"},
        {kConsole + kConsole + kRoot, "<sink> element with duplicate name 'c' found"},
        {"<sink name=\"c\" class=\"qorv.logging.Nope\"/>" + kRoot,
         "<sink> element with unknown class attribute 'qorv.logging.Nope'"},
        {kConsole + kRoot + kRoot, "Duplicate <root> element found"},
        {kRoot, "No <sink> element before <root> element"},
        {kConsole + "<root level=\"INFO\"><sink ref=\"x\"/></root>",
         "Unknown <sink> reference 'x'"},
        {kConsole + "<root level=\"INFO\"/>", "No <sink> reference within <root> element"},
        {kConsole + "<logger name=\"a\"/>" + kRoot, "No <root> element before <logger> element"},
        {kConsole + kRoot + "<logger name=\"a\"/><logger name=\"a\"/>",
         "<logger> element with duplicate name 'a' found"},
        {kConsole + kRoot + "<logger name=\"a\"><sink ref=\"y\"/></logger>",
         "Unknown <sink> reference 'y'"},
        {"", "No <sink> element found"},
        {kConsole, "No <root> element found"},
        {"<sink class=\"qorv.logging.ConsoleSink\"/>" + kRoot, "No such node (<xmlattr>.name)"},
        {kConsole + "<root><sink ref=\"c\"/></root>", "No such node (<xmlattr>.level)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ruleError(c.body), c.message) << c.body;
    }
}

TEST(LoggerSettings, LevelNamesAreExact) {
    // Case and surrounding blanks count. An empty level is not taken as a missing one: it fails to
    // convert, while a sink with no level attribute at all is accepted.
    for (const char* level : {"info", " INFO", "INFO ", "Warn", ""}) {
        const std::string body = "<sink name=\"c\" class=\"qorv.logging.ConsoleSink\" level=\"" +
                                 std::string(level) + "\"/>" + kRoot;
        EXPECT_THAT(ruleError(body), HasSubstr("conversion of data to type")) << level;
        EXPECT_THAT(ruleError(kConsole + "<root level=\"" + level + "\"><sink ref=\"c\"/></root>"),
                    HasSubstr("failed"));
    }
    EXPECT_EQ(settingsOf(kConsole + "<root level=\"FATAL\"><sink ref=\"c\"/></root>").rootLevel(),
              Level::FATAL);
}

TEST(LoggerSettings, LookupUsesNearestDottedParentAndReplacesRootSinks) {
    const LoggerSettings settings =
        settingsOf(kConsole + kNull +
                   "<sink name=\"w\" class=\"qorv.logging.StdErrSink\" level=\"WARN\"/>" + kRoot +
                   "<logger name=\"qorv\" level=\"ERROR\"/>"
                   "<logger name=\"qorv.io\" level=\"DEBUG\"><sink ref=\"w\"/></logger>"
                   "<logger name=\"quiet\"><sink ref=\"n\"/></logger>");
    const auto root = settings.rootSinks();
    ASSERT_EQ(root.size(), 1U);

    struct Case {
        const char* name;
        Level::type level;
        std::size_t sinks;
        Level::type threshold;
    };
    // A name is matched by whole dotted parts, nearest parent first. qorv.io.ravo.OvdReaderImpl
    // finds qorv.io: its level is DEBUG, but its only sink starts at WARN, so the threshold is
    // WARN. qorv.iox is not below qorv.io and falls back to qorv. The name other has no entry and
    // takes the root's level and sinks.
    const Case cases[] = {
        {"qorv.io.ravo.OvdReaderImpl", Level::DEBUG, 1, Level::WARN},
        {"qorv.io", Level::DEBUG, 1, Level::WARN},
        {"qorv.iox", Level::ERROR, 1, Level::ERROR},  // entry "qorv": root's sinks, own level
        {"qorv.io.x", Level::DEBUG, 1, Level::WARN},
        {"other", Level::INFO, 1, Level::INFO},
        {"quiet", Level::INFO, 0, Level::FATAL},  // only a null sink: no sinks, FATAL only
        {"quiet.child", Level::INFO, 0, Level::FATAL},
    };
    for (const Case& c : cases) {
        const auto setup = settings.lookup(c.name);
        EXPECT_EQ(setup.level, c.level) << c.name;
        ASSERT_EQ(setup.sinks.size(), c.sinks) << c.name;
        // The level is the configured one; the threshold also takes the sinks into account, and is
        // FATAL when there are none.
        EXPECT_EQ(Logger::Impl::thresholdFor(setup.level, setup.sinks), c.threshold) << c.name;
    }
    // Pointers are compared: qorv.iox shares the root's sink object, whereas qorv.io lists its own
    // sink, which replaces the root's instead of adding to it.
    EXPECT_EQ(settings.lookup("qorv.iox").sinks[0].sink, root[0].sink);
    EXPECT_NE(settings.lookup("qorv.io").sinks[0].sink, root[0].sink);
}

TEST(LoggerSettings, ThresholdIsRaisedToLowestSinkThreshold) {
    const LoggerSettings settings = settingsOf(
        "<sink name=\"c\" class=\"qorv.logging.ConsoleSink\" level=\"WARN\"/>"
        "<root level=\"TRACE\"><sink ref=\"c\"/></root>");
    const auto setup = settings.lookup("any");
    // The root level TRACE would let everything through, but the only sink takes nothing below
    // WARN, so the higher of the two wins.
    EXPECT_EQ(Logger::Impl::thresholdFor(setup.level, setup.sinks), Level::WARN);
    // A sink without a level passes everything.
    const auto all = settingsOf(kConsole + "<root level=\"TRACE\"><sink ref=\"c\"/></root>");
    EXPECT_EQ(all.rootSinks()[0].threshold, Level::TRACE);
}

TEST(LoggerSettings, OneSinkInstanceServesEveryReference) {
    const LoggerSettings settings =
        settingsOf(kConsole + kRoot + "<logger name=\"a\"><sink ref=\"c\"/></logger>");
    // One sink element gives one object, however many references name it, so the pointers are
    // equal.
    EXPECT_EQ(settings.lookup("a").sinks[0].sink, settings.rootSinks()[0].sink);
}

TEST(LoggerSettings, UnreferencedSinkIsNeverBuilt) {
    qorv::test::TempFolder folder;
    const auto file = folder.path() / "never" / "made.log";
    // The settings are discarded; only the effect on disk matters. A RollingFileSink creates its
    // missing parent folders when constructed, so an absent folder shows that f, which kRoot does
    // not name, was not constructed.
    settingsOf(kConsole + "<sink name=\"f\" class=\"qorv.logging.RollingFileSink\"><file-path>" +
               file.string() + "</file-path></sink>" + kRoot);
    EXPECT_FALSE(boost::filesystem::exists(file.parent_path()));
}

TEST(LoggerSettings, AsynchronousSinkReferencesAreChecked) {
    const std::string async = "<sink name=\"a\" class=\"qorv.logging.AsyncSink\">";
    EXPECT_EQ(ruleError(async + "<sink ref=\"a\"/></sink>" +
                        "<root level=\"INFO\"><sink ref=\"a\"/></root>"),
              "Invalid self-reference within <sink> reference of sink 'a'");
    EXPECT_EQ(ruleError(async + "</sink><root level=\"INFO\"><sink ref=\"a\"/></root>"),
              "No <sink> reference within sink 'a' element");
    EXPECT_EQ(
        ruleError(async + "<sink ref=\"zz\"/></sink><root level=\"INFO\"><sink ref=\"a\"/></root>"),
        "Unknown <sink> reference 'zz'");
    // A circle through two asynchronous sinks is refused instead of recursing without end.
    EXPECT_EQ(ruleError(async +
                        "<sink ref=\"b\"/></sink>"
                        "<sink name=\"b\" class=\"qorv.logging.AsyncSink\"><sink ref=\"a\"/></sink>"
                        "<root level=\"INFO\"><sink ref=\"a\"/></root>"),
              "Cyclic <sink> reference to sink 'a'");
}

TEST(LoggerSettings, AsynchronousSinkOverNullSinkIsAccepted) {
    const LoggerSettings settings =
        settingsOf(kNull +
                   "<sink name=\"a\" class=\"qorv.logging.AsyncSink\"><sink ref=\"n\"/></sink>"
                   "<root level=\"INFO\"><sink ref=\"a\"/></root>");
    // A null sink referenced directly leaves a logger with no sinks; behind an AsyncSink it still
    // counts as one, because the list holds the AsyncSink.
    ASSERT_EQ(settings.rootSinks().size(), 1U);
    settings.rootSinks()[0].sink->write(LogEvent{"line\n", Level::INFO});
}

TEST(LoggerSettings, BrokenDocumentFallsBackToDefaultWithReport) {
    testing::internal::CaptureStderr();
    const LoggerSettings settings = try_parse_configuration(
        std::make_shared<std::mutex>(), document("<qorv-logconf>" + kRoot + "</qorv-logconf>"));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_THAT(report, HasSubstr(">>>>>>>>|- ERROR in [qorv-logconf:ConfigurationSearch.cpp:"));
    EXPECT_THAT(report, HasSubstr("XML analysis error: The resulting configuration is unusable - "
                                  "Falling back to default configuration:\n"));
    EXPECT_THAT(report, HasSubstr("No <sink> element before <root> element"));
    EXPECT_EQ(settings.rootLevel(), Level::INFO);
    EXPECT_EQ(settings.rootSinks().size(), 1U);
}

TEST(LoggerSettings, MalformedXmlIsReportedAndGivesNothing) {
    // The input ends inside a tag, so parsing fails; the failure becomes a false result plus a
    // report, where document() would raise.
    std::istringstream in("<qorv-logconf><sink");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(try_safe_load_xml(in));
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr("qorv-logconf configuration could not be parsed:\n"));
}

}  // namespace
}  // namespace qorv::logging::impl
