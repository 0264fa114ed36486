// The logging library as a host program sees it: the host runs as a child process, configured
// from each source in turn, and its standard streams are compared with the expected lines.
#include <fstream>
#include <map>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/regex.hpp>

#include "ChildProcess.hpp"
#include "qorv/test/TempFolder.hpp"

namespace qorv::logging::test {
namespace {

namespace fs = boost::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The path of the host program comes in as a macro from the build.
constexpr const char* kHost = QORV_LOGGER_TEST_HOST;
constexpr const char* kLoggerName = "qorv.test.Host";

// Gives the digits without a prefix, for example "ff" for 255; the line pattern adds the "0x".
std::string hexPid(pid_t pid) {
    std::ostringstream text;
    text << std::hex << pid;
    return text.str();
}

// One line of the layout, on the main thread of the child (whose thread id is its process id).
std::string linePattern(pid_t pid, const std::string& level, const std::string& text) {
    // The dots of the logger name are escaped so that they match only dots. The level and the text
    // go in unescaped, so a caller must pass them as regular expressions.
    return "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{6} \\[tid=0x" + hexPid(pid) +
           "\\] \\[" + level + "\\] " +
           boost::regex_replace(std::string(kLoggerName), boost::regex("\\."), "\\\\.") + ": " +
           text;
}

void expectLines(const std::string& output, pid_t pid,
                 const std::vector<std::pair<std::string, std::string>>& expected) {
    const std::vector<std::string> lines = splitLines(output);
    // The sizes must agree before the loop, which indexes both lists with one counter. A failed
    // assertion leaves only this function, so the calling test goes on.
    ASSERT_EQ(lines.size(), expected.size()) << output;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The whole line has to match, so text glued on before or after it is an error too.
        EXPECT_TRUE(boost::regex_match(
            lines[i], boost::regex(linePattern(pid, expected[i].first, expected[i].second))))
            << lines[i];
    }
}

std::string stdoutConfiguration(const std::string& rootLevel) {
    // The level is pasted in as it stands. The single sink writes to standard output, so these
    // tests can expect standard error to hold nothing but reports.
    return "<qorv-logconf><sink name=\"out\" class=\"qorv.logging.StdOutSink\"/><root level=\"" +
           rootLevel + "\"><sink ref=\"out\"/></root></qorv-logconf>";
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path.string());
    // The stream closes when the function returns, so the file is complete before a child is
    // started.
    out << text;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A copy of the host in its own folder, so that files beside it belong to one test.
class HostProcess : public ::testing::Test {
  protected:
    // The path is built from folder_, which therefore has to be declared before host_.
    HostProcess() : host_(folder_.path() / "host") {
        fs::copy_file(kHost, host_);
        // Makes sure that the copy can be executed, whatever mode the copied file arrived with.
        fs::permissions(host_, fs::owner_all);
    }

    ChildResult run(std::vector<std::string> arguments,
                    std::map<std::string, const char*> environment = {}) {
        // emplace leaves an entry alone that the test has set itself. The other variables get a
        // null value and so are unset, which keeps settings of the surrounding shell out of the
        // child.
        for (const char* name : {"QORV_LOGGING_LOGCONF_PATH", "QORV_TEST_HOST_LOGCONF",
                                 "QORV_TEST_HOST_LOGCONF_PATH", "QORV_TEST_HOST_FAIL"}) {
            environment.emplace(name, nullptr);
        }
        arguments.insert(arguments.begin(), host_.string());
        // The environment values are bare pointers, so the strings behind them must live until
        // this call returns.
        return runChild(arguments, environment);
    }

    ChildResult runLevels(std::map<std::string, const char*> environment = {}) {
        return run({"levels", kLoggerName}, std::move(environment));
    }

    qorv::test::TempFolder folder_;
    fs::path host_;
};

TEST_F(HostProcess, DefaultConfigurationSplitsConsoleByLevel) {
    const ChildResult result = runLevels();
    EXPECT_EQ(result.exitCode, 0);
    // TRACE and DEBUG are missing from both streams, which shows that the default threshold is
    // INFO. The level field is five characters wide, hence the blank after INFO.
    expectLines(result.out, result.pid, {{"INFO ", "INFO text"}});
    expectLines(result.err, result.pid,
                {{"WARN ", "WARN text"}, {"ERROR", "ERROR text"}, {"FATAL", "FATAL text"}});
}

TEST_F(HostProcess, EachSourceOverridesTheLaterOnes) {
    // Source k configures root level levels[k]; the number of lines shows which one won.
    const std::vector<std::string> levels = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR"};
    // Kept outside the loops because the environment map stores only pointers; the text made for
    // each source further down is gone before the child starts.
    const std::string confText = stdoutConfiguration(levels[0]);
    const fs::path pathFile = folder_.path() / "from-path.xml";
    const fs::path envFile = folder_.path() / "from-env.xml";
    const fs::path dashFile = host_.string() + "-qorv-logconf.xml";
    const fs::path folderFile = folder_.path() / "qorv-logconf.xml";
    const std::string pathText = pathFile.string();
    const std::string envText = envFile.string();
    // Sources from `first` on are present and the earlier ones are missing. With first = 2, the
    // sources for INFO, WARN and ERROR exist and INFO must win, giving four lines. The last round
    // has no source at all and shows the default.
    for (std::size_t first = 0; first <= levels.size(); ++first) {
        std::map<std::string, const char*> environment;
        // Files beside the host are found without being named, so leftovers must go: at first = 4
        // the file written for source 3 would still win. The two files named by variables may
        // stay, because the map starts empty in each round.
        fs::remove(dashFile);
        fs::remove(folderFile);
        for (std::size_t k = first; k < levels.size(); ++k) {
            const std::string xml = stdoutConfiguration(levels[k]);
            switch (k) {
                case 0:
                    environment["QORV_TEST_HOST_LOGCONF"] = confText.c_str();
                    break;
                case 1:
                    writeFile(pathFile, xml);
                    environment["QORV_TEST_HOST_LOGCONF_PATH"] = pathText.c_str();
                    break;
                case 2:
                    writeFile(envFile, xml);
                    environment["QORV_LOGGING_LOGCONF_PATH"] = envText.c_str();
                    break;
                case 3:
                    writeFile(dashFile, xml);
                    break;
                default:
                    writeFile(folderFile, xml);
                    break;
            }
        }
        const ChildResult result = runLevels(environment);
        if (first == levels.size()) {
            // The default splits the output: INFO on standard output, then WARN, ERROR and FATAL
            // on standard error.
            EXPECT_EQ(splitLines(result.out).size(), 1U) << "default";
            EXPECT_EQ(splitLines(result.err).size(), 3U) << "default";
            continue;
        }
        const std::vector<std::string> names = {"TRACE", "DEBUG", "INFO ",
                                                "WARN ", "ERROR", "FATAL"};
        std::vector<std::pair<std::string, std::string>> expected;
        // Both lists start with the same levels, so the index of the winning source is also the
        // index of the lowest level printed.
        for (std::size_t level = first; level < names.size(); ++level) {
            std::string name = names[level];
            // Cuts the padding off for the message text: "INFO " gives "INFO text". A name without
            // a blank is taken whole.
            expected.emplace_back(name, name.substr(0, name.find(' ')) + " text");
        }
        SCOPED_TRACE("first source " + std::to_string(first));
        expectLines(result.out, result.pid, expected);
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(HostProcess, FailingSourcesAreReportedAndSkipped) {
    const std::string missing = (folder_.path() / "missing.xml").string();
    const fs::path malformed = folder_.path() / "malformed.xml";
    // The text stops inside a tag, so the file opens normally and fails only in the parser.
    writeFile(malformed, "<qorv-logconf><sink");
    const std::string malformedText = malformed.string();
    // The bytes 0xff and 0xfe cannot occur in UTF-8, so this path fails as text before it could be
    // tried as a file.
    const std::string notUtf8 = "/tmp/\xff\xfe.xml";
    // A folder exists as a path but cannot serve as a configuration file, and is expected to give
    // the same report as a missing file.
    const std::string folder = folder_.path().string();
    struct Case {
        std::map<std::string, const char*> environment;
        std::string report;
    };
    const Case cases[] = {
        {{{"QORV_TEST_HOST_FAIL", "conf"}}, "] - qorv_logging_get_logconf failure:\n"},
        {{{"QORV_TEST_HOST_FAIL", "path"}}, "] - qorv_logging_get_logconf_path failure:\n"},
        {{{"QORV_TEST_HOST_LOGCONF_PATH", notUtf8.c_str()}},
         "] - qorv_logging_get_logconf_path failure:\n"},
        {{{"QORV_TEST_HOST_LOGCONF_PATH", missing.c_str()}},
         "] - qorv_logging_get_logconf_path returned a file path that cannot be opened: " +
             missing + "\n"},
        {{{"QORV_LOGGING_LOGCONF_PATH", missing.c_str()}},
         "] - Environment variable QORV_LOGGING_LOGCONF_PATH returned a file path that cannot be "
         "opened: " +
             missing + "\n"},
        {{{"QORV_LOGGING_LOGCONF_PATH", folder.c_str()}},
         "] - Environment variable QORV_LOGGING_LOGCONF_PATH returned a file path that cannot be "
         "opened: " +
             folder + "\n"},
        {{{"QORV_LOGGING_LOGCONF_PATH", malformedText.c_str()}},
         "] - qorv-logconf configuration could not be parsed:\n"},
    };
    // The next source (a file beside the executable) is used after each failure.
    writeFile(folder_.path() / "qorv-logconf.xml", stdoutConfiguration("ERROR"));
    for (const Case& c : cases) {
        const ChildResult result = runLevels(c.environment);
        // A failing source must not end the host; it logs on and exits normally.
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_THAT(result.err,
                    HasSubstr(">>>>>>>>|- ERROR in [qorv-logconf:ConfigurationSearch.cpp:"));
        // Only parts of the report are compared, because its line number and the diagnostic text
        // after the heading may vary.
        EXPECT_THAT(result.err, HasSubstr(c.report));
        // Two lines, ERROR and FATAL, prove that the file beside the executable was used; the
        // default would have printed INFO here.
        expectLines(result.out, result.pid, {{"ERROR", "ERROR text"}, {"FATAL", "FATAL text"}});
    }
}

TEST_F(HostProcess, FolderBesideTheExecutableIsSkippedSilently) {
    // Takes the place of the first file looked for beside the host. Unlike a folder named by a
    // variable, it is passed over with no report, and the next name is tried.
    fs::create_directory(host_.string() + "-qorv-logconf.xml");
    writeFile(folder_.path() / "qorv-logconf.xml", stdoutConfiguration("ERROR"));
    const ChildResult result = runLevels();
    EXPECT_EQ(result.err, "");
    expectLines(result.out, result.pid, {{"ERROR", "ERROR text"}, {"FATAL", "FATAL text"}});
}

TEST_F(HostProcess, RuleBreakingConfigurationsFallBackToTheDefault) {
    const std::string console = "<sink name=\"c\" class=\"qorv.logging.ConsoleSink\"/>";
    const std::string root = "<root level=\"TRACE\"><sink ref=\"c\"/></root>";
    // Sink a needs b and b needs a, so building either one leads back to itself. The expected
    // report names 'a'.
    const std::string async =
        "<sink name=\"a\" class=\"qorv.logging.AsyncSink\"><sink ref=\"b\"/></sink>"
        "<sink name=\"b\" class=\"qorv.logging.AsyncSink\"><sink ref=\"a\"/></sink>";
    struct Case {
        std::string body;
        std::string message;
    };
    // Each body breaks one rule. The first has valid parts in the wrong order, and the level
    // "trace" fails because of its case. The path "bare.log" has no folder part, and the expected
    // error comes from creating the folders.
    const Case cases[] = {
        {root + console, "No <sink> element before <root> element"},
        {console + "<root level=\"TRACE\"/>", "No <sink> reference within <root> element"},
        {console + "<root level=\"TRACE\"><sink ref=\"x\"/></root>",
         "Unknown <sink> reference 'x'"},
        {console + root + "<logger name=\"a\"/><logger name=\"a\"/>",
         "<logger> element with duplicate name 'a' found"},
        {console + "<root level=\"trace\"><sink ref=\"c\"/></root>", "conversion of data to type"},
        {async + "<root level=\"TRACE\"><sink ref=\"a\"/></root>",
         "Cyclic <sink> reference to sink 'a'"},
        {"<sink name=\"c\" class=\"qorv.logging.ConsoleSink\"><layout "
         "class=\"qorv.logging.MultiColorLayout\"><rule level=\"INFO\" fg-color=\"Red\"/></layout>"
         "</sink>" +
             root,
         "<rule> element with invalid fg-color attribute: 'Red'"},
        {"<sink name=\"f\" class=\"qorv.logging.RollingFileSink\"><file-path>bare.log</file-path>"
         "</sink><root level=\"TRACE\"><sink ref=\"f\"/></root>",
         "create_directories"},
    };
    for (const Case& c : cases) {
        // The string has to outlive the run, since the environment holds only a pointer to it.
        const std::string xml = "<qorv-logconf>" + c.body + "</qorv-logconf>";
        const ChildResult result = runLevels({{"QORV_TEST_HOST_LOGCONF", xml.c_str()}});
        SCOPED_TRACE(c.body);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_THAT(result.err, HasSubstr("XML analysis error: The resulting configuration is "
                                          "unusable - Falling back to default configuration:\n"));
        EXPECT_THAT(result.err, HasSubstr(c.message));
        // The default: INFO and above on the console.
        expectLines(result.out, result.pid, {{"INFO ", "INFO text"}});
    }
}

TEST_F(HostProcess, ColourLayoutWritesNoEscapesIntoAPipe) {
    const std::string xml =
        "<qorv-logconf><sink name=\"c\" class=\"qorv.logging.ConsoleSink\"><layout "
        "class=\"qorv.logging.MultiColorLayout\"/></sink><sink name=\"o\" "
        "class=\"qorv.logging.StdOutSink\" level=\"ERROR\"><layout "
        "class=\"qorv.logging.MultiColorLayout\"/></sink><root level=\"INFO\"><sink ref=\"c\"/>"
        "<sink ref=\"o\"/></root></qorv-logconf>";
    const ChildResult result = runLevels({{"QORV_TEST_HOST_LOGCONF", xml.c_str()}});
    // The console sink sends INFO to standard output and the rest to standard error. The second
    // sink has the threshold ERROR and adds ERROR and FATAL to standard output, so WARN is the one
    // missing here.
    expectLines(result.out, result.pid,
                {{"INFO ", "INFO text"}, {"ERROR", "ERROR text"}, {"FATAL", "FATAL text"}});
    // Both streams are pipes, so neither sink may write the escape character although both have
    // the colour layout.
    EXPECT_THAT(result.out + result.err, Not(HasSubstr("\x1b")));
}

TEST_F(HostProcess, LoggerNamesAreChecked) {
    const ChildResult result = run({"names"});
    // The rejected names are a null pointer, empty text, a leading digit, an empty part between
    // dots, a trailing dot and a blank. Underscores and hyphens inside a part are accepted.
    EXPECT_EQ(result.out,
              "Invalid logger name: <NULL>\n"
              "Invalid logger name: \"\"\n"
              "Invalid logger name: \"1abc\"\n"
              "Invalid logger name: \"a..b\"\n"
              "Invalid logger name: \"a.\"\n"
              "Invalid logger name: \"a b\"\n"
              "accepted a\n"
              "accepted a_b-c\n"
              "accepted qorv.io.ravo.OvdReader.OvdFrameHeader\n");
}

// Line numbers "line <i>" found in the files of a folder, with how often each occurs.
std::vector<int> countLines(const fs::path& folder, int lines, int& files) {
    std::vector<int> seen(lines, 0);
    // Counts the directory entries for the caller; the value passed in is overwritten.
    files = 0;
    // The number must end the line, so two lines run together or a line with text after its number
    // are not counted as intact.
    const boost::regex pattern(".*: line (\\d+)");
    for (const auto& entry : fs::directory_iterator(folder)) {
        ++files;
        for (const std::string& line : splitLines(readFile(entry.path()))) {
            boost::smatch match;
            if (boost::regex_match(line, match, pattern)) {
                const int number = std::stoi(match[1]);
                // Larger numbers are skipped, as the vector has room only for 0 to lines - 1.
                if (number < lines) {
                    ++seen[number];
                }
            }
        }
    }
    return seen;
}

std::string asyncRollingConfiguration(const fs::path& file, const std::string& settings) {
    // The root refers only to the asynchronous sink, which passes events on to the file sink, so a
    // line found in the file has gone through the queue. The settings are inserted as ready-made
    // XML elements.
    return "<qorv-logconf><sink name=\"file\" class=\"qorv.logging.RollingFileSink\"><file-path>" +
           file.string() + "</file-path>" + settings +
           "</sink><sink name=\"async\" class=\"qorv.logging.AsyncSink\"><sink "
           "ref=\"file\"/></sink>"
           "<root level=\"INFO\"><sink ref=\"async\"/></root></qorv-logconf>";
}

// "lines": the registry's teardown stops the sink; "held": the logger outlives the registry and
// the list of running asynchronous sinks stops it.
class HostExit : public HostProcess, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostExit, AsyncSinkLosesNothingAtExit) {
    constexpr int kLines = 3000;
    const fs::path logs = folder_.path() / "logs";
    // The placeholder in the file name is filled in by the child, so the name can be checked only
    // once its process id is known. With a maximum size of 0, the lines are expected in a single
    // file.
    const std::string xml =
        asyncRollingConfiguration(logs / "${pid}.log", "<max-file-size>0</max-file-size>");
    const ChildResult result = run({GetParam(), std::to_string(kLines), kLoggerName},
                                   {{"QORV_TEST_HOST_LOGCONF", xml.c_str()}});
    EXPECT_EQ(result.exitCode, 0);
    // Events left over at exit would be reported here, so empty output is part of the proof that
    // none were lost.
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(fs::exists(logs / (std::to_string(result.pid) + ".log")));
    int files = 0;
    const std::vector<int> seen = countLines(logs, kLines, files);
    EXPECT_EQ(files, 1);
    for (int i = 0; i < kLines; ++i) {
        // A count of 0 would be a lost line and a count of 2 a line written twice.
        ASSERT_EQ(seen[i], 1) << i;
    }
}

// The value becomes the first argument of the host, so the same checks run once for each way of
// shutting down.
INSTANTIATE_TEST_SUITE_P(Holders, HostExit, ::testing::Values("lines", "held"));

TEST_F(HostProcess, AsyncRollingFileKeepsTheConfiguredBackups) {
    constexpr int kLines = 3000;
    const fs::path logs = folder_.path() / "logs";
    // The small size limit makes 3000 lines overflow the files several times, so old backups have
    // to be dropped.
    const std::string xml =
        asyncRollingConfiguration(logs / "host.log",
                                  "<max-file-size>10 K</max-file-size><max-backups>3</max-backups>"
                                  "<rolling-type>steady-rotate</rolling-type>");
    const ChildResult result = run({"lines", std::to_string(kLines), kLoggerName},
                                   {{"QORV_TEST_HOST_LOGCONF", xml.c_str()}});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    int files = 0;
    const std::vector<int> seen = countLines(logs, kLines, files);
    // The current file and the three backups, host.bak_0.log to host.bak_2.log.
    EXPECT_EQ(files, 4);
    for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(fs::exists(logs / ("host.bak_" + std::to_string(n) + ".log")));
    }
    // The newest lines, up to the very last one, are there exactly once.
    const auto first = std::find(seen.begin(), seen.end(), 1) - seen.begin();
    // Above zero means that the oldest lines are gone, so rolling went beyond the number of
    // backups.
    EXPECT_GT(first, 0);
    // From the first surviving line on there may be no gap, not even where one file ends and the
    // next begins.
    for (int i = static_cast<int>(first); i < kLines; ++i) {
        ASSERT_EQ(seen[i], 1) << i;
    }
}

TEST_F(HostProcess, ManyThreadsWriteWholeLines) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 400;
    const ChildResult result =
        run({"threads", std::to_string(kThreads), std::to_string(kPerThread), kLoggerName});
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> lines = splitLines(result.out);
    // 8 * 400 = 3200 lines; a line broken in two would raise the number, and two lines joined
    // would lower it.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kPerThread));
    // Accepts whatever thread id is printed, because these lines come from worker threads and not
    // from the main thread, whose id equals the process id. The padding makes torn writes easier
    // to notice.
    const boost::regex pattern(
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{6} \\[tid=0x[0-9a-f]+\\] \\[INFO \\] "
        "qorv\\.test\\.Host: thread (\\d+) line (\\d+) with some padding to make the line longer");
    // For each thread, the number its next line must carry. Lines of different threads may mix
    // freely, so only the order within one thread is checked.
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines) {
        boost::smatch match;
        ASSERT_TRUE(boost::regex_match(line, match, pattern)) << line;
        const int thread = std::stoi(match[1]);
        // Each thread's lines arrive in its own order.
        ASSERT_EQ(std::stoi(match[2]), next[thread]++);
    }
}

}  // namespace
}  // namespace qorv::logging::test
