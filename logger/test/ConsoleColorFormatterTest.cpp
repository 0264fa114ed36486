/*
 * Checks the colour formatter in three stages: layout rules parsed into attribute pairs, pairs
 * turned into escape sequences, and lines written to a destination that is or is not a terminal. A
 * pair holds the bits to set and a mask of the bits to keep, so a rule that asks for nothing is
 * {0, 0xFFFF}. Most tests build the formatter from a small XML sink element and compare exact
 * values or error texts.
 */
#include "qorv/logging/impl/ConsoleColorFormatter.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include <boost/property_tree/xml_parser.hpp>

#include "qorv/test/ErrorText.hpp"

namespace qorv::logging::impl {
namespace {

using boost::property_tree::ptree;

ptree sinkElement(const std::string& layoutBody,
                  const std::string& layoutClass = "qorv.logging.MultiColorLayout") {
    std::istringstream in("<sink name=\"c\" class=\"qorv.logging.ConsoleSink\"><layout class=\"" +
                          layoutClass + "\">" + layoutBody + "</layout></sink>");
    ptree tree;
    boost::property_tree::read_xml(in, tree);
    return tree.get_child("sink");
}

std::string errorOf(const std::string& layoutBody,
                    const std::string& layoutClass = "qorv.logging.MultiColorLayout") {
    // Runs the parse for its error text only; the formatter it would return is dropped.
    return qorv::test::errorText([&] { read_formatter(sinkElement(layoutBody, layoutClass)); });
}

TEST(ConsoleColorFormatter, LayoutWithoutRulesUsesBuiltInColours) {
    const auto formatter = read_formatter(sinkElement(""));
    ASSERT_TRUE(formatter);
    // Foreground set, background and underscore kept; plain colours keep the intensity bit.
    const std::array<AttributePair, 6> expected = {{{0x0002, 0xFFF8},
                                                    {0x0005, 0xFFF8},
                                                    {0x0003, 0xFFF8},
                                                    {0x0006, 0xFFF8},
                                                    {0x0004, 0xFFF8},
                                                    {0x000C, 0xFFF0}}};
    EXPECT_EQ(formatter->pairs(), expected);
}

TEST(ConsoleColorFormatter, RulesChangeTheirLevelOnly) {
    const auto formatter = read_formatter(
        sinkElement("<rule level=\"WARN\" fg-color=\"none\" bg-color=\"none\"/>"
                    "<rule level=\"FATAL\" fg-style=\"none\"/>"
                    "<rule level=\"ERROR\" fg-color=\"red\" fg-style=\"bright\" bg-color=\"blue\" "
                    "text-style=\"underline\"/>"
                    "<rule level=\"TRACE\" bg-color=\"white\" bg-style=\"bright\"/>"));
    const auto& pairs = formatter->pairs();
    // With both colours set to none, nothing remains of the built-in pair.
    EXPECT_EQ(pairs[Level::WARN], (AttributePair{0, 0xFFFF}));
    // Dropping the style takes the intensity bit out of 0x000C and puts it back among the kept
    // bits, so 0xFFF0 becomes 0xFFF8.
    EXPECT_EQ(pairs[Level::FATAL], (AttributePair{0x0004, 0xFFF8}));
    // Bright red gives 0x000C, blue background 0x0010 and underline 0x8000, together 0x801C. The
    // mask clears 0x000F, 0x0070 and 0x8000, which leaves 0x7F80.
    EXPECT_EQ(pairs[Level::ERROR], (AttributePair{0x801C, 0x7F80}));
    // The foreground stays at the built-in 0x0002. The bright white background adds 0x00F0 and
    // clears those same bits in the mask: 0xFFF8 becomes 0xFF08.
    EXPECT_EQ(pairs[Level::TRACE], (AttributePair{0x00F2, 0xFF08}));
    EXPECT_EQ(pairs[Level::INFO], (AttributePair{0x0003, 0xFFF8}));
}

TEST(ConsoleColorFormatter, AnsiSequencesFollowTheAttributes) {
    EXPECT_EQ(ConsoleColorFormatter::ansiSequence({0x0002, 0xFFF8}), "\x1b[32m");
    EXPECT_EQ(ConsoleColorFormatter::ansiSequence({0x000C, 0xFFF0}), "\x1b[91m");
    // Red and blue swap places between the two encodings: attribute bit 0x0001 is blue, which is 4
    // in an escape sequence, so the result is 34. Bright colours count from 90, so bright red is
    // 91.
    EXPECT_EQ(ConsoleColorFormatter::ansiSequence({0x0001, 0xFFF8}), "\x1b[34m");
    // The parts come in the order foreground, background, underline, joined by semicolons.
    EXPECT_EQ(ConsoleColorFormatter::ansiSequence({0x801C, 0x7F80}), "\x1b[91;44;4m");
    EXPECT_EQ(ConsoleColorFormatter::ansiSequence({0, 0xFFFF}), "");
}

TEST(ConsoleColorFormatter, BadLayoutsAndRulesRaise) {
    struct Case {
        std::string body;
        std::string message;
    };
    // Names are matched with their case, so "info" and "Red" are errors. Each message repeats the
    // offending value as it was written.
    const Case cases[] = {
        {"<rule fg-color=\"red\"/>", "<rule> element with missing attribute 'level'"},
        {"<rule level=\"info\"/>", "<rule> element with invalid level attribute: 'info'"},
        {"<rule level=\"INFO\"/><rule level=\"INFO\"/>",
         "<rule> element with duplicate level 'INFO' found"},
        {"<rule level=\"INFO\" fg-color=\"Red\"/>",
         "<rule> element with invalid fg-color attribute: 'Red'"},
        {"<rule level=\"INFO\" bg-color=\"pink\"/>",
         "<rule> element with invalid bg-color attribute: 'pink'"},
        {"<rule level=\"INFO\" fg-style=\"bold\"/>",
         "<rule> element with invalid fg-style attribute: 'bold'"},
        {"<rule level=\"INFO\" bg-style=\"dim\"/>",
         "<rule> element with invalid bg-style attribute: 'dim'"},
        {"<rule level=\"INFO\" text-style=\"blink\"/>",
         "<rule> element with invalid text-style attribute: 'blink'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf(c.body), c.message) << c.body;
    }
    EXPECT_EQ(errorOf("", "other.Layout"),
              "<layout> element with unknown class attribute: 'other.Layout'");
    std::istringstream in("<sink><layout/></sink>");
    ptree tree;
    boost::property_tree::read_xml(in, tree);
    // For a layout without a class attribute only the exception type is checked, not its text.
    EXPECT_THROW(read_formatter(tree.get_child("sink")), std::runtime_error);
}

TEST(ConsoleColorFormatter, NonTerminalGetsTextUnchanged) {
    const auto formatter = read_formatter(sinkElement(""));
    // A temporary file is a real stream that is not a terminal, which is the case under test. The
    // output itself goes to the callback, so the file is not read back.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::string written;
    formatter->write(
        LogEvent{"a line\n", Level::ERROR}, file,
        [&written](const char* text, std::size_t size) { written.append(text, size); });
    std::fclose(file);
    EXPECT_EQ(written, "a line\n");
}

// The writing side of a pseudo-terminal, which is a terminal to the formatter.
class PseudoTerminal {
  public:
    // The far side can be opened only after grantpt and unlockpt have succeeded. If a step fails,
    // terminal_ stays null and the test is skipped. O_NOCTTY keeps the device from becoming the
    // test's controlling terminal.
    PseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            terminal_ = std::fopen(::ptsname(master_), "w");
        }
    }
    // A copy would close the same stream and descriptor twice.
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal() {
        if (terminal_ != nullptr) {
            std::fclose(terminal_);
        }
        // Checked apart from the stream, since the master may be open although the terminal side
        // failed.
        if (master_ >= 0) {
            ::close(master_);
        }
    }
    std::FILE* terminal() const { return terminal_; }

  private:
    int master_;
    std::FILE* terminal_ = nullptr;
};

TEST(ConsoleColorFormatter, TerminalGetsTheColourAndTheResetBeforeTheLineFeed) {
    PseudoTerminal pty;
    if (pty.terminal() == nullptr) {
        GTEST_SKIP() << "no pseudo-terminal";
    }
    const auto formatter =
        read_formatter(sinkElement("<rule level=\"WARN\" fg-color=\"none\"/>"
                                   "<rule level=\"INFO\" fg-color=\"red\" fg-style=\"bright\" "
                                   "bg-color=\"blue\" text-style=\"underline\"/>"));
    // Collects the pieces of one write call into a fresh string, so the result does not depend on
    // how many times the callback runs.
    const auto written = [&](Level::type level) {
        std::string text;
        formatter->write(LogEvent{"a line\n", level}, pty.terminal(),
                         [&text](const char* data, std::size_t size) { text.append(data, size); });
        return text;
    };
    // ERROR has no rule here and uses the built-in red. The reset stands before the line feed, so
    // the colour does not reach into the next line.
    EXPECT_EQ(written(Level::ERROR), "\x1b[31ma line\x1b[0m\n");
    EXPECT_EQ(written(Level::INFO), "\x1b[91;44;4ma line\x1b[0m\n");
    // A rule that changes nothing leaves the line as it is.
    EXPECT_EQ(written(Level::WARN), "a line\n");
}

}  // namespace
}  // namespace qorv::logging::impl
