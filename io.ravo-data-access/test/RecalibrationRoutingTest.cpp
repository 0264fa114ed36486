/*
 * Checks which calibration answers each request when a calibration.sqlite may lie in the
 * acquisition folder: the acquisition's own, a state's reference or a state's frame calibrators. A
 * table of routing cases is crossed with both reader kinds; each run writes the acquisition, then
 * the calibration file, opens a reader and compares its masses with those the fixtures compute.
 * The files must be in place first, since the reader picks its state while it is constructed.
 * Separate tests cover unknown keys, log lines, failing requests and the completeness check on an
 * acquisition without frames.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/TemperatureCompensationInfo.hpp"
#include "qorv/io/calibration/CalibrationStateSelector.hpp"
#include "qorv/io/ravo/CalibrationStateError.hpp"
#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/io/ravo/OvsReader.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/CalibrationDatabaseWriter.hpp"
#include "qorv/test/ErrorKinds.hpp"
#include "qorv/test/FolderContents.hpp"
#include "qorv/test/LogCapture.hpp"
#include "qorv/test/RecalibrationFixtures.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

namespace fs = boost::filesystem;
using qorv::io::calibration::CalibrationStateSelector;
using qorv::io::ravo::CalibrationStateError;
using qorv::io::ravo::OvdReader;
using qorv::io::ravo::OvsReader;
using qorv::test::TestCalibrationState;
using qorv::test::tracedErrorText;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

namespace rc = qorv::test::recalibration;
using rc::state;
using rc::writeAcquisition;
using rc::writeStates;

// Zero, a small fractional index and a large one, so that a wrong offset and a wrong slope both
// show.
const std::vector<double> kIndices = {0.0, 1234.5, 98765.0};

using rc::Answer;

void expectAnswer(const qorv::calibration::ICalibrationTransformatorPtr& transformator,
                  Answer answer, std::int64_t frame) {
    // A failed ASSERT leaves only this helper, which is enough to avoid the null dereference
    // below; the calling test carries on with its next request.
    ASSERT_TRUE(transformator);
    for (double index : kIndices) {
        const double expected = rc::expectedMass(answer, frame, index);
        // The tolerance is relative, so it holds for small and large masses alike: at an expected
        // mass of 1000 the difference may be 1e-9.
        EXPECT_NEAR(transformator->DIndexToMass(index), expected, expected * 1e-12)
            << "frame " << frame << ", index " << index;
    }
}

// Hands out both readers through their common interface, so one test body can serve both. An empty
// selector is passed on as it is and means that no recalibration is wanted.
std::unique_ptr<qorv::io::ravo::ISqliteReader> openReader(
    const fs::path& folder, bool frames, std::optional<CalibrationStateSelector> selector) {
    if (frames) {
        return std::make_unique<OvdReader>(folder, std::move(selector));
    }
    return std::make_unique<OvsReader>(folder, std::move(selector));
}

struct RoutingCase {
    const char* name;
    // Writes "calibration.sqlite" (or nothing).
    std::function<void(const fs::path&)> recalibration;
    // Empty keeps the reader on the acquisition's calibration even if a usable state is present,
    // as in NoSelector. A selector that is set but finds no file falls back to the same answer.
    std::optional<CalibrationStateSelector> selector;
    // The answers to getMzTrafo(frame, false) and getMzTrafo(frame, true), and the state in use.
    // A state with frame calibrators gives each frame its own calibration on both roads; asked
    // with true it carries the frame's temperatures (without correction factors).
    Answer withoutReference;
    Answer withReference;
    // Empty means that no state is in use. The test derives more from it than the key:
    // hasRecalibratedState, the expected reference constant and the source of the mobility
    // calibration.
    std::string stateKey;
};

// Has to stay above kRoutingCases, which copies it during initialisation; namespace-scope objects
// of one source file are initialised in the order of their definitions.
const CalibrationStateSelector kDefault;

const std::vector<RoutingCase> kRoutingCases = {
    {"NoSelector", [](const fs::path& f) { writeStates(f, {state(1, "frame-state", true)}); },
     std::nullopt, Answer::Acquisition, Answer::Acquisition, ""},
    {"SelectorWithoutFile", [](const fs::path&) {}, kDefault, Answer::Acquisition,
     Answer::Acquisition, ""},
    {"ReferenceOnlyState",
     [](const fs::path& f) { writeStates(f, {state(1, "reference-state", false)}); }, kDefault,
     Answer::CompensatedReference, Answer::CompensatedReference, "reference-state"},
    {"FrameCalibratorState",
     [](const fs::path& f) {
         // Both states could be used here, and the default selector has to settle on the one with
         // frame calibrators.
         writeStates(f, {state(1, "reference-state", false), state(2, "frame-state", true)});
     },
     kDefault, Answer::FrameOwn, Answer::FrameOwn, "frame-state"},
    {"StateByKey",
     [](const fs::path& f) {
         // The same two states as in the case before, so the key alone explains the different
         // choice.
         writeStates(f, {state(1, "reference-state", false), state(2, "frame-state", true)});
     },
     CalibrationStateSelector(std::string("reference-state"), true, std::nullopt, false),
     Answer::CompensatedReference, Answer::CompensatedReference, "reference-state"},
    {"WrongSchemaType",
     [](const fs::path& f) {
         // The state itself is usable, but a foreign schema type makes the reader ignore the whole
         // file and fall back without an exception.
         writeStates(f, {state(1, "frame-state", true)}, {{"SchemaType", "CALIBRATION_SQLITE2"}});
     },
     kDefault, Answer::Acquisition, Answer::Acquisition, ""},
    {"SchemaMajorTwo",
     [](const fs::path& f) {
         // A different major schema version is handled like a foreign type: fallback to the
         // acquisition, not a failed opening.
         writeStates(f, {state(1, "frame-state", true)}, {{"SchemaVersionMajor", "2"}});
     },
     kDefault, Answer::Acquisition, Answer::Acquisition, ""},
    {"NoCompleteState",
     [](const fs::path& f) {
         // Dropping one mapping leaves a frame without its calibrator. The default selector passes
         // over such a state, and as it is the only one, the acquisition's calibration answers.
         TestCalibrationState incomplete = state(1, "frame-state", true);
         incomplete.frameMappings.pop_back();
         writeStates(f, {incomplete});
     },
     kDefault, Answer::Acquisition, Answer::Acquisition, ""},
};

struct FamilyCase {
    // Held as a copy, so a parameter does not depend on the lifetime of the table it came from.
    RoutingCase routing;
    bool frames;
};

class RecalibrationRoutingTest : public testing::TestWithParam<FamilyCase> {};

// Every calibration request goes where the state in use (or its absence) sends it, and the
// acquisition folder is left byte for byte as it was.
TEST_P(RecalibrationRoutingTest, RequestsAreAnsweredByTheirCalibration) {
    const RoutingCase& c = GetParam().routing;
    const bool frames = GetParam().frames;
    const qorv::test::TempFolder temp;
    writeAcquisition(temp.path(), frames);
    c.recalibration(temp.path());
    // Taken after the fixtures have written their files and before the reader opens, so that a
    // difference found at the end can only come from the reader.
    const auto written = qorv::test::folderContents(temp.path());
    {
        // The enclosing scope destroys the reader before the folder is compared again, so files it
        // writes or leaves behind on closing count as changes too.
        const auto reader = openReader(temp.path(), frames, c.selector);
        EXPECT_EQ(reader->hasRecalibratedState(), !c.stateKey.empty());
        EXPECT_EQ(reader->getCalibrationStateUUID(), c.stateKey);
        for (const auto& [frame, temperatures] : rc::frames()) {
            expectAnswer(reader->getMzTrafo(frame, false), c.withoutReference, frame);
            expectAnswer(reader->getMzTrafo(frame, true), c.withReference, frame);
            // The instrument calibration must ignore the state, so the expected answer is the same
            // in each routing case.
            expectAnswer(reader->getInstrumentMzTrafo(frame), Answer::Acquisition, frame);
            if (c.withReference == Answer::FrameOwn) {
                const auto info = qorv::calibration::getTemperatureCompensationInfo(
                    *reader->getMzTrafo(frame, true));
                EXPECT_EQ(info.temperatures,
                          (std::vector<double>{temperatures.t1, temperatures.t2}));
                EXPECT_TRUE(info.correctionFactors.empty());
            }
        }
        const auto reference = reader->getReferenceMzTrafo(false);
        ASSERT_TRUE(reference);
        // A state replaces the reference calibration too, even when it answers the frames through
        // its own calibrators.
        const double c1 = c.stateKey.empty() ? rc::kAcquisitionC1 : rc::kReferenceC1;
        EXPECT_NEAR(reference->DIndexToMass(1000.0), rc::tofMass(1000.0, c1), 1e-9);
        if (frames) {
            // The mobility calibration is asked of OvdReader itself, hence the cast. Casting a
            // reference throws std::bad_cast on a wrong type, so no null check is needed.
            const auto mobility = dynamic_cast<const OvdReader&>(*reader).getMobTrafo(1);
            ASSERT_TRUE(mobility);
            const bool fromState = !c.stateKey.empty();
            // Works in both directions: the value must match the state's constant when a state is
            // in use and must miss it otherwise, so a reader that used one fixed source would fail
            // in some cases.
            EXPECT_EQ(std::abs(mobility->voltageToOneOverK0(150.0) - 150.0 / rc::kStateMobilityC1) <
                          1e-12,
                      fromState);
        }
    }
    EXPECT_EQ(qorv::test::folderContents(temp.path()), written);
}

// Eight routing cases with two reader kinds give sixteen parameters.
std::vector<FamilyCase> familyCases() {
    std::vector<FamilyCase> cases;
    for (const bool frames : {true, false}) {
        for (const auto& c : kRoutingCases) {
            cases.push_back({c, frames});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Reader, RecalibrationRoutingTest, testing::ValuesIn(familyCases()),
                         [](const testing::TestParamInfo<FamilyCase>& param) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores. The prefix keeps the two readers' runs of a case
                             // apart, as in FramesStateByKey and SpectraStateByKey.
                             return std::string(param.param.frames ? "Frames" : "Spectra") +
                                    param.param.routing.name;
                         });

// A selector naming a key has no fallback: where the default selector would return to the
// acquisition's calibration, a key that matches no state makes the constructor throw.
TEST(RecalibrationRouting, UnknownKeyFailsTheOpen) {
    for (const bool frames : {true, false}) {
        const qorv::test::TempFolder temp;
        writeAcquisition(temp.path(), frames);
        writeStates(temp.path(), {state(1, "reference-state", false)});
        // The apostrophe would end a quoted SQL literal early if the key were pasted into a
        // statement; here it must reach both the lookup and the message unchanged.
        const CalibrationStateSelector byKey(std::string("it's-not-there"), true, std::nullopt,
                                             false);
        EXPECT_EQ(
            tracedErrorText<CalibrationStateError>([&] { openReader(temp.path(), frames, byKey); }),
            "Requested uuid it's-not-there not found in calibration.sqlite");
        // Without the file the key cannot be found either.
        fs::remove(qorv::test::calibrationDatabasePath(temp.path()));
        EXPECT_EQ(
            tracedErrorText<CalibrationStateError>([&] { openReader(temp.path(), frames, byKey); }),
            "Requested uuid it's-not-there not found in calibration.sqlite");
    }
}

TEST(RecalibrationRouting, LogLinesOfTheSetUp) {
    const qorv::test::TempFolder temp;
    writeAcquisition(temp.path(), true);
    const std::string prefix = "qorv.io.ravo.OvdReaderImpl: ";
    {
        // The capture has to exist before the reader, because the expected lines are written
        // during construction.
        qorv::test::LogCapture capture;
        OvdReader reader(temp.path(), true);
        std::ostringstream quoted;
        // Streaming a Boost path adds quotation marks around it, so the expected text is built by
        // streaming as well and not from the plain string.
        quoted << qorv::test::calibrationDatabasePath(temp.path());
        EXPECT_THAT(capture.lines(),
                    Contains(HasSubstr("[WARN ] " + prefix + "Requested recalibration file " +
                                       quoted.str() +
                                       " does not exists. Fallback to instrument calibration "
                                       "from ovd.")));
        EXPECT_THAT(
            capture.lines(),
            Contains(HasSubstr("[DEBUG] " + prefix + "Reading data using instrument calibration")));
    }
    {
        qorv::test::LogCapture capture;
        // Nobody asked for recalibration here, so the missing file deserves no warning.
        OvdReader reader(temp.path(), false);
        EXPECT_THAT(capture.lines(), Not(Contains(HasSubstr("Requested recalibration file"))));
    }
    writeStates(temp.path(), {state(1, "frame-state", true)});
    {
        qorv::test::LogCapture capture;
        OvdReader reader(temp.path(), true);
        EXPECT_THAT(capture.lines(),
                    Contains(HasSubstr("[DEBUG] " + prefix +
                                       "Reading data using calibration state frame-state")));
        // The two messages exclude each other: once a state is in use, the instrument line must
        // not appear.
        EXPECT_THAT(capture.lines(), Not(Contains(HasSubstr("using instrument calibration"))));
    }
}

TEST(RecalibrationRouting, RecalibrationRoadErrors) {
    const qorv::test::TempFolder temp;
    qorv::test::FrameAcquisition acq;
    for (const char* polarity : {"+", "x"}) {
        qorv::test::TestFrame frame;
        // Ids are counted from the frames stored so far: 0 + 1 for "+", then 1 + 1 for "x". Frame
        // 2 is therefore the one with the unreadable polarity.
        frame.id = static_cast<std::int64_t>(acq.frames.size()) + 1;
        frame.scans = {{}};
        frame.calibration.polarityText = polarity;
        acq.frames.push_back(frame);
    }
    qorv::test::writeFrameAcquisition(temp.path(), acq);
    writeStates(temp.path(), {state(1, "frame-state", true)});
    // With this selector the reader opens in spite of the unreadable polarity, and the error
    // appears only when frame 2 is requested.
    const OvdReader reader(temp.path(),
                           CalibrationStateSelector(std::nullopt, true, std::nullopt, true));
    ASSERT_TRUE(reader.hasRecalibratedState());
    EXPECT_EQ(tracedErrorText<std::runtime_error>([&] { reader.getMzTrafo(2, true); }),
              "Polarity has wrong format in OVD.");
    EXPECT_EQ(tracedErrorText<std::invalid_argument>([&] { reader.getMzTrafo(99, true); }),
              "Frame 99 does not exist.");
    // The same absent frame fails differently on the two roads: std::invalid_argument naming the
    // frame when asked with true, the general message about a missing transformator when asked
    // with false.
    EXPECT_EQ(tracedErrorText([&] { reader.getMzTrafo(99, false); }),
              "No m/z trafo for id [99] available");
}

TEST(RecalibrationRouting, CompletenessNeedsFramesToCount) {
    const qorv::test::TempFolder temp;
    // With no frames there is no polarity to check a state against. The default road then throws,
    // and neither accepts the state as complete nor falls back.
    qorv::test::writeFrameAcquisition(temp.path(), qorv::test::FrameAcquisition{});
    writeStates(temp.path(), {state(1, "frame-state", true)});
    EXPECT_EQ(tracedErrorText([&] { OvdReader(temp.path(), true); }),
              "Unexpectly missing frame polarity information!");
    // A selector that needs no completeness check opens the state.
    EXPECT_TRUE(
        OvdReader(temp.path(), CalibrationStateSelector(std::nullopt, true, std::nullopt, true))
            .hasRecalibratedState());
}

}  // namespace
