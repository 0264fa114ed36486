/*
 * Tests the rolling file sink and the text helpers beside it: file sizes and backup counts read
 * from text, and variables in paths. The helpers are checked mainly by tables. The sink is checked
 * on real files below a temporary folder, by building it from an XML element, writing events past
 * the size limit and then reading back the log and its numbered backups. The volume tests run for
 * both rolling types and count line numbers to show which lines are kept, lost or doubled.
 */
#include "qorv/logging/impl/RollingFileSink.hpp"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "qorv/logging/impl/FileSizeText.hpp"
#include "qorv/logging/impl/PathVariables.hpp"
#include "qorv/test/EnvironmentGuard.hpp"
#include "qorv/test/TempFolder.hpp"

namespace qorv::logging::impl {
namespace {

namespace fs = boost::filesystem;
using boost::property_tree::ptree;

TEST(FileSizeText, Texts) {
    struct Case {
        const char* text;
        std::int64_t expected;
    };
    // Text that cannot be used gives the default, 1024000, and not an error. A valid but small
    // size is raised to the minimum, so 1 K, which is 1024, gives 10240; zero is exempt and stays
    // 0. Blanks may surround the number and the unit but not split the unit. 8E would be 2 to the
    // power 63, one more than a signed 64-bit value holds, so it counts as unusable.
    const Case cases[] = {
        {"10240", 10240},
        {"1 K", 10240},
        {"0", 0},
        {"-0", 0},
        {"-5", 1024000},
        {"10 X", 1024000},
        {"10 KB x", 1024000},
        {"5.5M", 1024000},
        {" \t\n 10 MB \r\n", 10485760},
        {"2 MiB", 2097152},
        {"500K", 512000},
        {"500k", 512000},
        {"2 GiB", 2147483648LL},
        {"1E", 1152921504606846976LL},
        {"1P", 1024000},
        {"1m", 1024000},
        {"8E", 1024000},
        {"1Z", 1024000},
        {"0Y", 0},
        {"99999999999999999999", 1024000},
        {"", 1024000},
        {"K", 1024000},
        {"10 K B", 1024000},
        {"10Ki\tB", 1024000},
        {"10KiB  ", 10240},
        {"+20000", 20000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maxFileSizeFromText(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(RollingFileSink, MaxBackupTexts) {
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    // Text other than a whole positive number gives the default of 10. That includes zero, a
    // trailing blank and 99999999999, which does not fit in 32 bits; a leading plus is accepted.
    const Case cases[] = {{"0", 10}, {"-3", 10}, {"+4", 4},           {"4 ", 10}, {"3", 3},
                          {"", 10},  {"x", 10},  {"99999999999", 10}, {"+", 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(maxBackupsFromText(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(PathVariables, Expansion) {
    qorv::test::EnvironmentGuard set("QORV_TEST_PATHVAR", "value");
    qorv::test::EnvironmentGuard nested("QORV_TEST_PATHVAR_NESTED", "${pid}");
    qorv::test::EnvironmentGuard unset("QORV_TEST_PATHVAR_UNSET", nullptr);
    const std::string pid = std::to_string(::getpid());
    std::ostringstream xpid;
    xpid << std::hex << ::getpid();
    struct Case {
        std::string text;
        std::string expected;
    };
    // An environment value is expanded again, so the nested variable ends up as the process id. An
    // unset variable gives an empty text, whereas an unknown or empty variable name stays as
    // written and scanning goes on behind it. A $ without { ends the expansion: in /a/$x/${pid}
    // the later ${pid} stays as it is.
    const Case cases[] = {
        {"/logs/${pid}.log", "/logs/" + pid + ".log"},
        {"/logs/${xpid}.log", "/logs/" + xpid.str() + ".log"},
        {"/a/${env:QORV_TEST_PATHVAR}/b", "/a/value/b"},
        {"/a/${env:QORV_TEST_PATHVAR_NESTED}", "/a/" + pid},
        {"/a/${env:QORV_TEST_PATHVAR_UNSET}x", "/a/x"},
        {"/a/$x/${pid}", "/a/$x/${pid}"},
        {"/a/${unknown}/${pid}", "/a/${unknown}/" + pid},
        {"/a/${env:}/${pid}", "/a/${env:}/" + pid},
        {"/a/${pid", "/a/${pid"},
        {"/a/$", "/a/$"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expandPathVariables(c.text), c.expected) << c.text;
    }
    const std::string exeHome = expandPathVariables("${exe.home}");
    EXPECT_TRUE(fs::is_directory(exeHome)) << exeHome;
}

TEST(PathVariables, SelfReferenceEnds) {
    // The value contains its own reference, so repeated expansion would add one x per round
    // without end; the function has to stop and raise.
    qorv::test::EnvironmentGuard loop("QORV_TEST_PATHVAR_LOOP", "x${env:QORV_TEST_PATHVAR_LOOP}");
    EXPECT_THROW(expandPathVariables("/a/${env:QORV_TEST_PATHVAR_LOOP}"), std::runtime_error);
}

// Gives each test its own folder and log path, since gtest builds a new fixture object per test.
// The sub folder is left for the sink to create.
class RollingFileSinkFiles : public ::testing::Test {
  protected:
    // The sink expects its own element, not the document around it, hence the get_child at the
    // end.
    ptree element(const std::string& settings) {
        std::istringstream in("<sink><file-path>" + logPath().string() + "</file-path>" + settings +
                              "</sink>");
        ptree tree;
        boost::property_tree::read_xml(in, tree);
        return tree.get_child("sink");
    }

    fs::path logPath() const { return folder_.path() / "sub" / "host.log"; }
    fs::path backup(int n) const { return RollingFileSink::backupPath(logPath(), n); }

    static std::string read(const fs::path& path) {
        std::ifstream in(path.string());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Writes one line that pushes the file beyond the 10240-byte minimum, then a marker line
    // that triggers the rollover, so each generation holds its marker first.
    static void fillAndRoll(RollingFileSink& sink, const std::string& marker) {
        sink.write(LogEvent{std::string(10300, 'x') + "\n", Level::INFO});
        sink.write(LogEvent{marker + "\n", Level::INFO});
    }

    qorv::test::TempFolder folder_;
};

TEST_F(RollingFileSinkFiles, ConstructionReadsSettingsAndCreatesFolders) {
    RollingFileSink sink(
        element("<max-file-size>1 K</max-file-size><max-backups>+4</max-backups>"
                "<rolling-type>steady-rotate</rolling-type>"));
    EXPECT_TRUE(fs::exists(logPath()));
    EXPECT_EQ(sink.maxFileSize(), 10240);
    EXPECT_EQ(sink.maxBackups(), 4);
    EXPECT_EQ(sink.rollingType(), RollingFileSink::RollingType::SteadyRotate);
    sink.write(LogEvent{"one\n", Level::INFO});
    EXPECT_EQ(read(logPath()), "one\n");
}

TEST_F(RollingFileSinkFiles, InvalidRollingTypeIsReportedAndResetOldestKept) {
    testing::internal::CaptureStderr();
    // Rolling types are matched with exact case, so this one is unknown: a warning goes to stderr
    // and the sink is still built, with the default type.
    RollingFileSink sink(element("<rolling-type>Steady-Rotate</rolling-type>"));
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                ::testing::HasSubstr("WARN in [qorv-logconf:RollingFileSink.cpp:"));
    EXPECT_EQ(sink.rollingType(), RollingFileSink::RollingType::ResetOldest);
    EXPECT_EQ(sink.maxFileSize(), RollingFileSink::kDefaultMaxFileSize);
    EXPECT_EQ(sink.maxBackups(), RollingFileSink::kDefaultMaxBackups);
}

TEST_F(RollingFileSinkFiles, BackupNames) {
    // The number goes in front of the extension, or at the end when there is none.
    EXPECT_EQ(RollingFileSink::backupPath("/logs/host.log", 2), fs::path("/logs/host.bak_2.log"));
    EXPECT_EQ(RollingFileSink::backupPath("/logs/host", 2), fs::path("/logs/host.bak_2"));
}

TEST_F(RollingFileSinkFiles, BadPathsRejectTheSink) {
    std::istringstream in("<sink><file-path>bare.log</file-path></sink>");
    ptree tree;
    boost::property_tree::read_xml(in, tree);
    EXPECT_THROW(RollingFileSink{tree.get_child("sink")}, fs::filesystem_error);
    std::istringstream noPath("<sink/>");
    // read_xml replaces the former contents of tree, so only the element without a file-path is
    // left.
    boost::property_tree::read_xml(noPath, tree);
    EXPECT_THROW(RollingFileSink{tree.get_child("sink")}, std::exception);
    // A folder where the file should be: the file cannot be opened.
    fs::create_directories(logPath());
    try {
        RollingFileSink sink(element(""));
        FAIL();
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.code().value(), 5);
        EXPECT_THAT(e.what(), ::testing::HasSubstr("Failed to open file for writing"));
    }
}

TEST_F(RollingFileSinkFiles, ResetOldestOverwritesTheSlotsInTurn) {
    RollingFileSink sink(
        element("<max-file-size>10240</max-file-size><max-backups>3</max-backups>"));
    // Slots are used in the order 0, 1, 2, 0. The file that starts with marker 3 is the one closed
    // by rollover 4, so backup 0 holds marker 3 and not 4. The very first file, which had no
    // marker, is gone.
    for (int generation = 1; generation <= 4; ++generation) {
        fillAndRoll(sink, "after rollover " + std::to_string(generation));
    }
    // Backups 0, 1, 2 took the first three files; the fourth rollover replaced backup 0.
    EXPECT_EQ(read(backup(0)).substr(0, 17), "after rollover 3\n");
    EXPECT_EQ(read(backup(1)).substr(0, 17), "after rollover 1\n");
    EXPECT_EQ(read(backup(2)).substr(0, 17), "after rollover 2\n");
    EXPECT_EQ(read(logPath()), "after rollover 4\n");
    EXPECT_FALSE(fs::exists(backup(3)));
}

TEST_F(RollingFileSinkFiles, SteadyRotateShiftsBackups) {
    RollingFileSink sink(
        element("<max-file-size>10240</max-file-size><max-backups>3</max-backups>"
                "<rolling-type>steady-rotate</rolling-type>"));
    for (int generation = 1; generation <= 4; ++generation) {
        fillAndRoll(sink, "after rollover " + std::to_string(generation));
    }
    EXPECT_EQ(read(logPath()), "after rollover 4\n");
    // Here backup 0 is the newest: each rollover moves 0 to 1 and 1 to 2 and drops what was in 2.
    // After four rollovers the markers read 3, 2, 1.
    EXPECT_EQ(read(backup(0)).substr(0, 17), "after rollover 3\n");
    EXPECT_EQ(read(backup(1)).substr(0, 17), "after rollover 2\n");
    EXPECT_EQ(read(backup(2)).substr(0, 17), "after rollover 1\n");
    EXPECT_FALSE(fs::exists(backup(3)));
}

TEST_F(RollingFileSinkFiles, ZeroSizeNeverRolls) {
    RollingFileSink sink(element("<max-file-size>0</max-file-size>"));
    for (int i = 0; i < 3; ++i) {
        fillAndRoll(sink, "m");
    }
    EXPECT_FALSE(fs::exists(backup(0)));
}

// Lines of one length, so that the number of rollovers is known in advance.
std::string numberedLine(int i) {
    // Six digits keep the length at 32 bytes, newline included, for numbers from 0 to 999999; the
    // rollover arithmetic of the volume tests relies on it.
    char text[64];
    std::snprintf(text, sizeof text, "line %06d of the rolling test\n", i);
    return text;
}

// Counts, per line number, how often it occurs in all files of the folder.
std::vector<int> lineCounts(const fs::path& folder, int lines, int& files) {
    std::vector<int> seen(lines, 0);
    files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        ++files;
        std::ifstream in(entry.path().string());
        std::string word;
        int number;
        // Leading zeros do no harm, as the stream reads decimal. The getline below drops the rest
        // of the line, so the next round starts at a new one.
        while (in >> word >> number) {
            if (number >= 0 && number < lines) {
                ++seen[number];
            }
            std::getline(in, word);
        }
    }
    return seen;
}

class RollingFileSinkVolume : public RollingFileSinkFiles,
                              public ::testing::WithParamInterface<const char*> {
  protected:
    // Both constants must match the numbers written in the XML text of writeAndCount.
    static constexpr int kBackups = 3;
    static constexpr int kMaxSize = 10240;

    // Writes numbered lines through a sink with 3 backups of 10240 bytes, closes it and counts
    // how often each line number occurs in all files.
    std::vector<int> writeAndCount(int lines, int& files) {
        {
            RollingFileSink sink(
                element("<max-file-size>10240</max-file-size><max-backups>3"
                        "</max-backups><rolling-type>" +
                        std::string(GetParam()) + "</rolling-type>"));
            for (int i = 0; i < lines; ++i) {
                sink.write(LogEvent{numberedLine(i), Level::INFO});
            }
        }
        return lineCounts(logPath().parent_path(), lines, files);
    }
};

TEST_P(RollingFileSinkVolume, KeepsExactlyTheBackupsWithEveryLineOnce) {
    const int length = static_cast<int>(numberedLine(0).size());
    // The line that passes the limit still goes into the old file, hence the plus one: 10240 / 32
    // + 1 = 321 lines. Three such files and 160 lines more make 1123, so the third rollover has
    // happened and a fourth has not.
    const int perGeneration = kMaxSize / length + 1;
    const int lines = perGeneration * kBackups + perGeneration / 2;  // exactly kBackups rollovers
    int files = 0;
    const std::vector<int> seen = writeAndCount(lines, files);
    EXPECT_EQ(files, kBackups + 1);
    for (int i = 0; i < lines; ++i) {
        ASSERT_EQ(seen[i], 1) << i;
    }
}

TEST_P(RollingFileSinkVolume, DropsOnlyTheOldestLinesBeyondTheBackups) {
    constexpr int kLines = 3000;
    int files = 0;
    const std::vector<int> seen = writeAndCount(kLines, files);
    EXPECT_EQ(files, kBackups + 1);
    const auto first = std::find(seen.begin(), seen.end(), 1) - seen.begin();
    EXPECT_GT(first, 0);
    for (int i = static_cast<int>(first); i < kLines; ++i) {
        ASSERT_EQ(seen[i], 1) << i;
    }
}

TEST_P(RollingFileSinkVolume, ManyThreadsWriteWholeLinesAcrossRollovers) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 400;
    constexpr int kLines = kThreads * kPerThread;
    {
        // Enough backups for every line (about 10 rollovers).
        RollingFileSink sink(
            element("<max-file-size>10240</max-file-size><max-backups>40"
                    "</max-backups><rolling-type>" +
                    std::string(GetParam()) + "</rolling-type>"));
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            // Thread t writes the numbers from t * 400 to t * 400 + 399, so each of the 3200 lines
            // is unique and its loss or doubling can be told. The sink is captured by reference,
            // so the joins below must come before its block ends.
            writers.emplace_back([&sink, t] {
                for (int i = 0; i < kPerThread; ++i) {
                    sink.write(LogEvent{numberedLine(t * kPerThread + i), Level::INFO});
                }
            });
        }
        for (auto& writer : writers) {
            writer.join();
        }
    }
    std::vector<int> seen(kLines, 0);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(logPath().parent_path())) {
        ++files;
        std::ifstream in(entry.path().string());
        for (std::string line; std::getline(in, line);) {
            // Skips the five characters in front of the number, then builds the line again from
            // it: a line broken up or mixed with another thread's text would not compare equal.
            const int number = std::atoi(line.c_str() + 5);
            ASSERT_TRUE(number >= 0 && number < kLines && line + "\n" == numberedLine(number))
                << line;
            ++seen[number];
        }
    }
    EXPECT_GT(files, 5);  // the lines spanned several rollovers
    for (int i = 0; i < kLines; ++i) {
        ASSERT_EQ(seen[i], 1) << i;
    }
}

// Runs each TEST_P above once per rolling type; the string is put into the rolling-type element as
// it stands.
INSTANTIATE_TEST_SUITE_P(Disciplines, RollingFileSinkVolume,
                         ::testing::Values("reset-oldest", "steady-rotate"));

}  // namespace
}  // namespace qorv::logging::impl
