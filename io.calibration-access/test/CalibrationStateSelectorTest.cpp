/*
 * Checks which calibration state the selector picks from a database, and the exact error text when
 * it finds none. The tests describe states in memory; select writes them to a database in a
 * temporary folder, hands the acquisition to the selector and returns either the chosen key or the
 * error text, so that both outcomes are compared as one string. A parameter table covers the
 * choices by age, source and completeness, and separate tests cover repeated keys, SQL in text and
 * missing acquisition data. The last test reads the selector's description and needs no database.
 */
#include "qorv/io/calibration/CalibrationStateSelector.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qorv/cppsqlite/CppSQLite3DB.hpp"
#include "qorv/test/CalibrationDatabaseWriter.hpp"
#include "qorv/test/ErrorText.hpp"
#include "qorv/test/FolderContents.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

using qorv::io::calibration::CalibrationStateSelector;
using qorv::test::CalibrationDatabase;
using qorv::test::TestCalibrationState;
using Mode = CalibrationStateSelector::Mode;

// The acquisition as the reader describes it to the selector.
struct AnalysisInfo {
    // The defaults agree with the mobility default of frameState and referenceState, so
    // frameState(1, 120) is complete for a default acquisition, while frameState(3, 119) is one
    // frame short.
    std::int64_t frames = 120;
    bool positive = true;
    bool negative = false;
    bool frameAcquisition = true;
};

// A state with a per-frame calibrator for frames 1..frames and mobility for frames 1..mobility.
TestCalibrationState frameState(std::int64_t id, std::int64_t frames, std::int64_t mobility = 120,
                                const std::string& source = "test") {
    TestCalibrationState state;
    state.id = id;
    state.key = "state-" + std::to_string(id);
    state.source = source;
    state.hasFrameCalibrators = true;
    state.mapFrames(frames, 1);
    state.mapMobility(mobility, 1);
    return state;
}

// A state with only reference calibrators, of the polarities given.
TestCalibrationState referenceState(std::int64_t id, bool positive, bool negative,
                                    std::int64_t mobility = 120,
                                    const std::string& source = "test") {
    TestCalibrationState state;
    state.id = id;
    state.key = "state-" + std::to_string(id);
    state.source = source;
    if (positive) {
        state.positiveReferenceId = 1;
    }
    if (negative) {
        state.negativeReferenceId = 2;
    }
    state.mapMobility(mobility, 1);
    return state;
}

// Writes the states, runs the selector over the read-only database and gives the chosen key or
// the error's text; the database file must come out byte-identical.
std::string select(const std::vector<TestCalibrationState>& states,
                   CalibrationStateSelector selector,
                   const std::optional<AnalysisInfo>& info = AnalysisInfo{}) {
    qorv::test::TempFolder folder;
    CalibrationDatabase database;
    database.states = states;
    qorv::test::writeCalibrationDatabase(folder.path(), database);
    const auto file = qorv::test::calibrationDatabasePath(folder.path());
    // Taken after writing and before opening, so a difference found at the end comes from opening,
    // selecting or closing.
    const auto before = qorv::test::folderContents(folder.path());
    // Passing std::nullopt skips the setter, which is how a test reaches getUUID on a selector
    // that never got an acquisition. The selector is a by-value parameter, so the setter changes
    // this call's copy and not the caller's object.
    if (info) {
        selector.setAnalysisInfo(info->frames, info->positive, info->negative,
                                 info->frameAcquisition);
    }
    std::string result;
    {
        // The inner block destroys the connection before the folder is compared, so files left or
        // changed on closing would show up too.
        CppSQLite3DB db;
        db.open(file.string(), CppSQLite3DB::OpenMode::ReadOnly);
        std::string key;
        const std::string error = qorv::test::errorText([&] { key = selector.getUUID(db); });
        result = error == qorv::test::kNoError ? key : error;
    }
    EXPECT_EQ(qorv::test::folderContents(folder.path()), before);
    return result;
}

// The four arguments are the key, whether to take the latest rather than the first, the source,
// and whether incomplete states are accepted. Without a source, states of all sources compete.
CalibrationStateSelector latestComplete(std::optional<std::string> source = std::nullopt) {
    return CalibrationStateSelector(std::nullopt, true, std::move(source), false);
}
CalibrationStateSelector firstComplete(std::optional<std::string> source = std::nullopt) {
    return CalibrationStateSelector(std::nullopt, false, std::move(source), false);
}
CalibrationStateSelector latestAny(std::optional<std::string> source = std::nullopt) {
    return CalibrationStateSelector(std::nullopt, true, std::move(source), true);
}
// The choice goes by id and not by the order of writing: of the ids 5, 3 and 9, written in that
// order, this selector is expected to give 3 and latestAny 9.
CalibrationStateSelector firstAny(std::optional<std::string> source = std::nullopt) {
    return CalibrationStateSelector(std::nullopt, false, std::move(source), true);
}
// A key takes precedence over the completeness check: state-3 of kMixed is returned although it
// maps 119 of 120 frames.
CalibrationStateSelector byKey(const std::string& key) {
    return CalibrationStateSelector(key, true, std::nullopt, false);
}

struct SelectionCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    std::vector<TestCalibrationState> states;
    CalibrationStateSelector selector;
    AnalysisInfo info;
    std::string expected;
};

class SelectionTest : public testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionTest, ChoosesTheExpectedStateOrFails) {
    const SelectionCase& c = GetParam();
    EXPECT_EQ(select(c.states, c.selector, c.info), c.expected);
}

// The members are frame count, positive, negative and frameAcquisition. With positive frames
// alone, a positive reference id is enough and a missing negative one does not matter.
const AnalysisInfo kPositive{120, true, false, true};
const AnalysisInfo kBoth{120, true, true, true};
const AnalysisInfo kNegative{120, false, true, true};
// With frameAcquisition false, mobility mappings are not required, so frameState(2, 120, 0) counts
// as complete.
const AnalysisInfo kSpectra{120, true, false, false};

// A state whose mappings reach frame 120 but skip frame 1: one mapping short.
TestCalibrationState withoutFirstFrame(TestCalibrationState state, bool mobility) {
    auto& mappings = mobility ? state.mobilityMappings : state.frameMappings;
    // The mappings start at frame 1, so dropping the first element leaves 119 of 120. A check of
    // the highest mapped frame alone would not notice it. The list must not be empty, since
    // erasing begin() of an empty vector is undefined.
    mappings.erase(mappings.begin());
    return state;
}

// Newer states that fall short of the acquisition in one way each, over two complete ones.
const std::vector<TestCalibrationState> kMixed = {
    frameState(1, 120),
    referenceState(2, true, false),
    frameState(3, 119),
    frameState(4, 120, 119),
    referenceState(5, false, true),
    referenceState(6, true, false, 121),
    withoutFirstFrame(frameState(7, 120), false),
    withoutFirstFrame(referenceState(8, true, false), true),
};

// For kPositive the latest complete state of kMixed is found by walking down from id 8: 8 lacks
// mobility for frame 1, 7 lacks frame 1, 6 maps 121 frames instead of 120, 5 has just the negative
// reference, 4 has 119 mobility mappings and 3 has 119 frames, which leaves state-2. In the source
// cases a state of the other source would win without the filter. The error texts say latest or
// first, mention complete only when completeness was asked for, and quote the source if one was
// given.
INSTANTIATE_TEST_SUITE_P(
    Selector, SelectionTest,
    testing::Values(
        SelectionCase{"LatestCompleteSkipsIncompleteNewerStates", kMixed, latestComplete(),
                      kPositive, "state-2"},
        SelectionCase{"FirstComplete", kMixed, firstComplete(), kPositive, "state-1"},
        SelectionCase{"LatestRegardlessOfCompleteness", kMixed, latestAny(), kPositive, "state-8"},
        SelectionCase{"FirstRegardlessOfCompleteness",
                      {frameState(5, 1), frameState(3, 1), frameState(9, 1)},
                      firstAny(),
                      kPositive,
                      "state-3"},
        SelectionCase{"LatestOfThreeRegardlessOfCompleteness",
                      {frameState(5, 1), frameState(3, 1), frameState(9, 1)},
                      latestAny(),
                      kPositive,
                      "state-9"},
        SelectionCase{"BothPolaritiesNeedBothReferenceIds",
                      {referenceState(1, true, true), referenceState(2, true, false),
                       referenceState(3, false, true)},
                      latestComplete(),
                      kBoth,
                      "state-1"},
        SelectionCase{"OnlyNegativeFramesNeedOnlyTheNegativeId",
                      {referenceState(1, true, true), referenceState(2, false, true),
                       referenceState(3, true, false)},
                      latestComplete(),
                      kNegative,
                      "state-2"},
        SelectionCase{"FrameCalibratorsServeBothPolarities",
                      {frameState(1, 120), referenceState(2, true, false)},
                      latestComplete(),
                      kBoth,
                      "state-1"},
        SelectionCase{
            "SpectraNeedNoMobilityMappings",
            {referenceState(1, true, false, 0), frameState(2, 120, 0), frameState(3, 119, 0)},
            latestComplete(),
            kSpectra,
            "state-2"},
        SelectionCase{"FrameAcquisitionsNeedMobilityForEveryFrame",
                      {referenceState(1, true, false, 120), referenceState(2, true, false, 0)},
                      latestComplete(),
                      kPositive,
                      "state-1"},
        SelectionCase{"CompleteBySource",
                      {frameState(1, 120, 120, "a"), frameState(2, 120, 120, "b"),
                       frameState(3, 120, 120, "a"), frameState(4, 119, 120, "b")},
                      latestComplete("b"),
                      kPositive,
                      "state-2"},
        SelectionCase{"FirstCompleteBySource",
                      {frameState(1, 120, 120, "a"), frameState(2, 120, 120, "b"),
                       frameState(3, 120, 120, "b")},
                      firstComplete("b"),
                      kPositive,
                      "state-2"},
        SelectionCase{"AnyBySourceTakesOneOfSeveral",
                      {frameState(1, 1, 1, "a"), frameState(2, 1, 1, "b"), frameState(3, 1, 1, "b"),
                       frameState(4, 1, 1, "a")},
                      latestAny("b"),
                      kPositive,
                      "state-3"},
        SelectionCase{"ByKey", kMixed, byKey("state-3"), kPositive, "state-3"},
        SelectionCase{"NoCompleteState",
                      {frameState(1, 119)},
                      latestComplete(),
                      kPositive,
                      "Found no complete latest calibration state"},
        SelectionCase{"NoFirstCompleteStateOfSource",
                      {frameState(1, 120, 120, "a")},
                      firstComplete("abc"),
                      kPositive,
                      "Found no complete first calibration state with source 'abc'"},
        SelectionCase{
            "NoLatestStateAtAll", {}, latestAny(), kPositive, "Found no latest calibration state"},
        SelectionCase{"NoFirstStateOfSource",
                      {frameState(1, 1, 1, "a")},
                      firstAny("b"),
                      kPositive,
                      "Found no first calibration state with source 'b'"},
        SelectionCase{"UnknownKey", kMixed, byKey("state-9"), kPositive,
                      "Calibration state [state-9] does not exist"}),
    [](const testing::TestParamInfo<SelectionCase>& param) { return param.param.name; });

TestCalibrationState withKey(TestCalibrationState state, const std::string& key) {
    state.key = key;
    return state;
}

// A key has to identify exactly one state. Two matches are reported with the same text as none,
// instead of one of the two being picked.
TEST(SelectorTest, KeyStoredTwiceDoesNotExist) {
    EXPECT_EQ(select({withKey(frameState(1, 1), "twice"), withKey(frameState(2, 1), "twice")},
                     byKey("twice")),
              "Calibration state [twice] does not exist");
}

// Keys and sources are bound, so quotes and SQL in them are plain text: they select what they
// name, match nothing else, and leave the database as it was (checked by select).
TEST(SelectorTest, QuotesAndSqlInKeysAndSourcesAreText) {
    // Pasted into a quoted literal, such texts could end it early: the second, for example, would
    // close the quote and add a condition that is true for every row.
    const std::vector<std::string> texts = {
        "it's",
        "' OR '1'='1",
        "x'); DROP TABLE CalibrationState; --",
        "\" OR \"\"=\"",
        "a' UNION SELECT Key FROM CalibrationState WHERE '1'='1",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // State 1 carries the text as its source, state 2 carries it as its key, and state 3
        // carries it nowhere. State 3 is the newest, so a condition that matched all rows would
        // give state-3 rather than state-1.
        const std::vector<TestCalibrationState> states = {
            frameState(1, 120, 120, text), withKey(frameState(2, 120, 120, "plain"), text),
            frameState(3, 120, 120, "plain")};
        EXPECT_EQ(select(states, byKey(text)), text);
        EXPECT_EQ(select(states, byKey(text + "'")),
                  "Calibration state [" + text + "'] does not exist");
        EXPECT_EQ(select(states, latestComplete(text)), "state-1");
        EXPECT_EQ(select(states, latestAny(text)), "state-1");
        EXPECT_EQ(select({frameState(3, 120, 120, "plain")}, latestComplete(text)),
                  "Found no complete latest calibration state with source '" + text + "'");
    }
}

TEST(SelectorTest, CompletenessCheckNeedsTheAnalysisInfoFirst) {
    const std::vector<TestCalibrationState> states = {frameState(1, 120)};
    // The default selector looks for a complete state and so needs the acquisition; with nothing
    // set, the missing frame count is what gets reported.
    EXPECT_EQ(select(states, CalibrationStateSelector(), std::nullopt),
              "Failed to set Analysis Info frame count before calling getUUID");
    EXPECT_EQ(select(states, CalibrationStateSelector(), AnalysisInfo{120, false, false, true}),
              "Failed to set Analysis Info polarity before calling getUUID");
    // Neither the key nor the unchecked choices need it.
    EXPECT_EQ(select(states, byKey("state-1"), std::nullopt), "state-1");
    EXPECT_EQ(select(states, latestAny(), std::nullopt), "state-1");
}

TEST(SelectorTest, DefaultIsTheLatestCompleteStateOfAnySource) {
    const std::vector<TestCalibrationState> states = {
        frameState(1, 120, 120, "a"), frameState(2, 120, 120, "b"), frameState(3, 119, 120, "b")};
    // State 3 is the newest but one frame short, and no source is asked for, so the sources a and
    // b compete and state-2 wins over state-1.
    EXPECT_EQ(select(states, CalibrationStateSelector()), "state-2");
}

struct DescriptionCase {
    CalibrationStateSelector selector;
    Mode mode;
    std::optional<std::string> uuid;
    std::optional<std::string> source;
    // Tells apart what the mode does not: firstComplete and firstAny both give Mode::FirstState,
    // but only the former needs the acquisition.
    bool needsAnalysisInfo;
};

TEST(SelectorTest, DescriptionAndNeedForAnalysisInfo) {
    // A key displaces the source: the row built with key k and source s expects a description
    // without a source, and neither row with a key needs the acquisition, whatever its flags are.
    const std::vector<DescriptionCase> cases = {
        {CalibrationStateSelector(), Mode::LatestCompleteState, std::nullopt, std::nullopt, true},
        {latestComplete("s"), Mode::LatestCompleteState, std::nullopt, "s", true},
        {latestAny("s"), Mode::LatestState, std::nullopt, "s", false},
        {firstComplete(), Mode::FirstState, std::nullopt, std::nullopt, true},
        {firstAny("s"), Mode::FirstState, std::nullopt, "s", false},
        {CalibrationStateSelector("k", false, std::string("s"), true), Mode::StateByKey, "k",
         std::nullopt, false},
        {CalibrationStateSelector("k", true, std::nullopt, false), Mode::StateByKey, "k",
         std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto description = c.selector.describe();
        EXPECT_EQ(description.mode, c.mode);
        EXPECT_EQ(description.uuid, c.uuid);
        EXPECT_EQ(description.source, c.source);
        EXPECT_EQ(c.selector.needsAnalysisInfo(), c.needsAnalysisInfo);
    }
}

}  // namespace
