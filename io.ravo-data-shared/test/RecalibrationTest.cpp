/*
 * Checks which calibration the library converts with when a folder is opened with or without a
 * request for recalibration. An acquisition is written first and a calibration file beside it; the
 * folder is then recorded, opened, used for conversions and closed, and must be the same as
 * recorded. The conversions are compared with values computed by the test helpers for the
 * calibration that ought to apply. Frames and spectra go through the same steps with their own
 * exported functions. A last test has several threads share one handle whose reference calibration
 * cannot be used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "HostLibrary.hpp"
#include "qorv/test/FolderContents.hpp"
#include "qorv/test/RecalibrationFixtures.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

namespace fs = boost::filesystem;
namespace rc = qorv::test::recalibration;
using ravotest::library;

const std::vector<double> kIndices = {0.0, 1234.5, 98765.0};
constexpr double kScan = 100.0;

using rc::Answer;

// One calibration file and open flag, with the calibration that must then answer. The name becomes
// part of the test name, so it has to be unique and made of letters, digits and underscores.
struct RecalibrationCase {
    const char* name;
    // Passed on as the second argument of open. Any value but 0 asks for recalibration, as the
    // case with 7 shows.
    std::uint32_t flag;
    // Writes "calibration.sqlite" (or nothing) into the acquisition folder.
    std::function<void(const fs::path&)> recalibration;
    // The calibration of the m/z conversions.
    Answer answer;
    std::uint32_t hasRecalibratedState;
};

// A calibration file that is absent or has another schema type or major version does not make open
// fail: the acquisition's own calibration answers and the state is reported as 0. With flag 0 even
// a usable file is ignored.
const std::vector<RecalibrationCase> kCases = {
    {"NoFlag", 0, [](const fs::path& f) { rc::writeStates(f, {rc::state(1, "s", true)}); },
     Answer::Acquisition, 0},
    {"FlagWithoutFile", 1, [](const fs::path&) {}, Answer::Acquisition, 0},
    {"ReferenceOnlyState", 1,
     [](const fs::path& f) { rc::writeStates(f, {rc::state(1, "s", false)}); },
     Answer::CompensatedReference, 1},
    {"FrameCalibratorState", 1,
     [](const fs::path& f) { rc::writeStates(f, {rc::state(1, "s", true)}); }, Answer::FrameOwn, 1},
    {"AnyNonZeroFlag", 7, [](const fs::path& f) { rc::writeStates(f, {rc::state(1, "s", false)}); },
     Answer::CompensatedReference, 1},
    {"WrongSchemaType", 1,
     [](const fs::path& f) {
         rc::writeStates(f, {rc::state(1, "s", true)}, {{"SchemaType", "OTHER"}});
     },
     Answer::Acquisition, 0},
    {"SchemaMajorTwo", 1,
     [](const fs::path& f) {
         rc::writeStates(f, {rc::state(1, "s", true)}, {{"SchemaVersionMajor", "2"}});
     },
     Answer::Acquisition, 0},
};

// The tolerance is relative: for an expected mass of 1000 it is 1e-9. The masses must hold one
// value for each entry of kIndices, in the same order.
void expectMasses(const std::vector<double>& masses, Answer answer, std::int64_t frame) {
    for (std::size_t i = 0; i < kIndices.size(); ++i) {
        const double expected = rc::expectedMass(answer, frame, kIndices[i]);
        EXPECT_NEAR(masses[i], expected, expected * 1e-12)
            << "frame " << frame << ", index " << kIndices[i];
    }
}

// Carries nothing but the parameter. The parameterised tests are registered under the prefix
// Exports/, so the plain TEST further down can use the same suite name without mixing two fixtures
// in one suite.
class RecalibrationTest : public testing::TestWithParam<RecalibrationCase> {};

// The frame family converts with the frame's own calibration of the state (ravo_index_to_mz
// asks without the reference); the spectrum family with the same calibration carrying the
// spectrum's temperatures; a state without per-frame calibrators gives both its reference
// calibration compensated for each frame. The folder is left as it was.
TEST_P(RecalibrationTest, ConversionsUseTheCalibrationOfTheStateInUse) {
    const RecalibrationCase& c = GetParam();
    const ravotest::HostLibrary& lib = library();
    for (const bool frames : {true, false}) {
        SCOPED_TRACE(frames ? "frames" : "spectra");
        const qorv::test::TempFolder temp;
        rc::writeAcquisition(temp.path(), frames);
        c.recalibration(temp.path());
        // Recorded after both writers have finished and before the library opens the folder, so a
        // difference at the end comes from the library.
        const auto written = qorv::test::folderContents(temp.path());
        const std::string path = temp.path().string();
        const std::uint64_t handle =
            frames ? lib.ravo_open(path.c_str(), c.flag) : lib.ovs_open(path.c_str(), c.flag);
        ASSERT_NE(handle, 0u) << (frames ? lib.ravoError() : lib.ovsError());
        EXPECT_EQ(frames ? lib.ravo_has_recalibrated_state(handle)
                         : lib.ovs_has_recalibrated_state(handle),
                  c.hasRecalibratedState);
        // Frame 1 is asked for again after frame 2, so a calibration kept from the frame before
        // would give wrong masses.
        for (const std::int64_t frame : {1, 2, 1}) {
            std::vector<double> masses(kIndices.size());
            const auto convert = frames ? lib.ravo_index_to_mz : lib.ovs_index_to_mz;
            ASSERT_EQ(convert(handle, frame, kIndices.data(), masses.data(),
                              static_cast<std::uint32_t>(kIndices.size())),
                      1u)
                << (frames ? lib.ravoError() : lib.ovsError());
            expectMasses(masses, c.answer, frame);
        }
        if (frames) {
            // 1/K0 from the state's mobility row (1/K0 = V / c1 inside its window) or else from
            // the acquisition's.
            double voltage = 0.0;
            double oneOverK0 = 0.0;
            ASSERT_EQ(lib.ravo_scannum_to_voltage(handle, 1, &kScan, &voltage, 1), 1u);
            ASSERT_EQ(lib.ravo_scannum_to_oneoverk0(handle, 1, &kScan, &oneOverK0, 1), 1u);
            // Compares two truth values: the state's formula must match when a state is in use and
            // must not match otherwise. A plain equality check would miss a state applied when it
            // should not be.
            EXPECT_EQ(std::abs(oneOverK0 - voltage / rc::kStateMobilityC1) < 1e-12,
                      c.hasRecalibratedState == 1)
                << oneOverK0;
            lib.ravo_close(handle);
        } else {
            lib.ovs_close(handle);
        }
        EXPECT_EQ(qorv::test::folderContents(temp.path()), written);
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, RecalibrationTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RecalibrationCase>& param) {
                             return std::string(param.param.name);
                         });

// The reference load fails on every call and is retried; from 8 threads at once each call still
// reports the exact text in its own thread's last error.
TEST(RecalibrationTest, FtmsReferenceFailsWithItsTextOnEveryCallFromEightThreads) {
    const ravotest::HostLibrary& lib = library();
    for (const bool frames : {true, false}) {
        const qorv::test::TempFolder temp;
        rc::writeAcquisition(temp.path(), frames);
        // Without calibrators for single frames the conversion has to fall back on the reference
        // calibration, the one made unusable here.
        qorv::test::TestCalibrationState state = rc::state(1, "ftms", false);
        state.referenceCalibrations.front().modelType = 4;
        state.referenceCalibrations.front().coefficients = {4,      1.25,     200000.0, 0,
                                                            1000.0, 500000.0, 65536};
        rc::writeStates(temp.path(), {state});
        const auto written = qorv::test::folderContents(temp.path());
        const std::string path = temp.path().string();
        const std::uint64_t handle =
            frames ? lib.ravo_open(path.c_str(), 1) : lib.ovs_open(path.c_str(), 1);
        // Open still succeeds; the unusable reference shows only when something is converted.
        ASSERT_NE(handle, 0u);
        // Sized before the threads start, so the references to its entries stay valid, and each
        // thread writes only to its own entry. The handle, in contrast, is shared by all eight.
        std::vector<std::vector<std::string>> texts(8);
        std::vector<std::thread> threads;
        for (auto& own : texts) {
            threads.emplace_back([&, frames] {
                for (int call = 0; call < 20; ++call) {
                    const double index = 1000.0;
                    double mass = 0.0;
                    // Alternates between frames 1 and 2, so the failure is seen for both.
                    const std::int64_t frame = 1 + call % 2;
                    const std::uint32_t result =
                        frames ? lib.ravo_index_to_mz(handle, frame, &index, &mass, 1)
                               : lib.ovs_index_to_mz(handle, frame, &index, &mass, 1);
                    // The text is fetched on the thread that made the call, since another thread
                    // would see its own. An unexpected success leaves a marker, so the comparison
                    // below shows which call it was.
                    own.push_back(result == 0 ? (frames ? lib.ravoError() : lib.ovsError())
                                              : "<converted>");
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        for (const auto& own : texts) {
            EXPECT_EQ(own,
                      std::vector<std::string>(20, "FTMS04 as reference trafo is not supported."));
        }
        // Only after the joins, as the threads use this handle until they end.
        frames ? lib.ravo_close(handle) : lib.ovs_close(handle);
        EXPECT_EQ(qorv::test::folderContents(temp.path()), written);
    }
}

}  // namespace
