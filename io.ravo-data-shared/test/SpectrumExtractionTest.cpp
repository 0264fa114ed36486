/*
 * Builds a small acquisition of triangle-shaped frames with precursor windows, opens it through
 * the host library and checks the spectra that the read and extract exports hand to callbacks. The
 * callbacks copy what they get into a Received, which is either the one passed as user data or,
 * for the exports without that argument, one shared by the whole program. Tests change the
 * acquisition in memory first, then call open(), which writes the files and fills the handle.
 * Besides the sums, the tests pin down delivery order, refused arguments with their texts, missing
 * tables, saturation and use of a closed handle.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "HostLibrary.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

using ravotest::library;
using ::testing::ElementsAre;

// What the host's callbacks received, in order.
struct Received {
    // One callback's data. A centroided callback fills mz and intensities and leaves profile
    // empty; a profile callback does the opposite.
    struct Spectrum {
        std::int64_t id;
        std::vector<double> mz;
        std::vector<float> intensities;
        std::vector<std::int32_t> profile;
    };
    std::vector<Spectrum> spectra;
    std::vector<std::int64_t> ids() const {
        std::vector<std::int64_t> result;
        for (const auto& s : spectra) {
            result.push_back(s.id);
        }
        return result;
    }
};

// Copies count values from each array, so the checks made after the export returns do not depend
// on the library's memory. The user pointer has to be a Received, as it is cast without a check.
void onCentroided(int64_t id, uint32_t count, const double* mz, const float* intensities,
                  void* user) {
    static_cast<Received*>(user)->spectra.push_back(
        {id,
         std::vector<double>(mz, mz + count),
         std::vector<float>(intensities, intensities + count),
         {}});
}
void onProfile(int64_t id, uint32_t count, const int32_t* values, void* user) {
    static_cast<Received*>(user)->spectra.push_back(
        {id, {}, {}, std::vector<std::int32_t>(values, values + count)});
}

// The callbacks without user data report to one receiver of the test program.
Received& plainReceived() {
    // Lives until the program ends and keeps its spectra from one test to the next, so a test
    // clears it before each export whose result it looks at alone.
    static Received received;
    return received;
}
void onPlainCentroided(int64_t id, uint32_t count, const double* mz, const float* intensities) {
    onCentroided(id, count, mz, intensities, &plainReceived());
}
void onPlainProfile(int64_t id, uint32_t count, const int32_t* values) {
    onProfile(id, count, values, &plainReceived());
}

// A triangle of height `top` at `at` in every scan of the frame.
qorv::test::TestFrame triangleFrame(std::int64_t id, std::uint32_t numScans, std::uint32_t at,
                                    std::uint32_t top) {
    qorv::test::TestFrame frame;
    frame.id = id;
    for (std::uint32_t s = 0; s < numScans; ++s) {
        // With top 800 the values are 200, 400, 800, 400, 200. A top divisible by 4 keeps the
        // halves and quarters exact, and at has to be 2 or more because at - 2 is unsigned.
        frame.scans.push_back({{at - 2, top / 4},
                               {at - 1, top / 2},
                               {at, top},
                               {at + 1, top / 2},
                               {at + 2, top / 4}});
    }
    return frame;
}

// Parent frame 1; precursor 7 in frames 10, 12 and 15 over scans [1, 3); precursor 8 in frame
// 12 over [0, 1); precursor 9 (parent 2) in frame 15.
class SpectrumExports : public ::testing::Test {
  protected:
    // Only fills the description in memory. Nothing is on disk until a test calls open(), which
    // leaves room for changes in between.
    void SetUp() override {
        acquisition.frames = {triangleFrame(1, 4, 2000, 800), triangleFrame(2, 4, 2100, 800),
                              triangleFrame(10, 4, 3000, 400), triangleFrame(12, 4, 3000, 800),
                              triangleFrame(15, 4, 3000, 1200)};
        acquisition.precursors = {{7, 1, 0.0}, {8, 1, 0.0}, {9, 2, 0.0}};
        // Each row is precursor, frame, first scan and end scan, the end being exclusive: {7, 10,
        // 1, 3} covers scans 1 and 2 of frame 10.
        acquisition.msmsWindows = {
            {7, 10, 1, 3}, {7, 12, 1, 3}, {7, 15, 1, 3}, {8, 12, 0, 1}, {9, 15, 0, 4}};
    }
    void TearDown() override { library().ravo_close(handle); }
    // Writes the acquisition as it stands and opens it. Later changes to acquisition would not
    // reach the files, so tests make theirs before this call.
    uint64_t open() {
        qorv::test::writeFrameAcquisition(temp.path(), acquisition);
        handle = library().ravo_open(temp.path().string().c_str(), 0);
        EXPECT_NE(handle, 0u) << library().ravoError();
        return handle;
    }

    qorv::test::FrameAcquisition acquisition;
    qorv::test::TempFolder temp;
    uint64_t handle = 0;
};

TEST_F(SpectrumExports, PrecursorInThreeFramesIsDeliveredOnceWithTheSum) {
    open();
    Received received;
    const int64_t ids[] = {7};
    ASSERT_EQ(library().ravo_read_korix_profile_msms_v2(handle, ids, 1, onProfile, &received), 1u)
        << library().ravoError();
    ASSERT_THAT(received.ids(), ElementsAre(7));
    const auto& profile = received.spectra[0].profile;
    // The length is the highest filled index plus 100, here 3002. A range without peaks gives just
    // 100 zeros, as FrameSpectrumChecksTheFrameAndTheRange expects.
    ASSERT_EQ(profile.size(), 3002u + 100u);
    // Two scans of each frame: 2 * (400 + 800 + 1200) at the top.
    EXPECT_EQ(profile[3000], 4800);
    // The flanks add up in the same way: 2 * (200 + 400 + 600) here and 2 * (100 + 200 + 300) one
    // index further out.
    EXPECT_EQ(profile[2999], 2400);
    EXPECT_EQ(profile[2998], 1200);
}

TEST_F(SpectrumExports, CentroidedSpectraComeInOrderWithMzAndSums) {
    open();
    Received received;
    const int64_t ids[] = {9, 8, 7, 12345};
    ASSERT_EQ(library().ravo_read_korix_msms_v2(handle, ids, 4, onCentroided, &received), 1u)
        << library().ravoError();
    // Neither the order asked for nor ascending ids: 8 and 7 of parent 1 come before 9 of parent
    // 2, and 8, which starts at scan 0, before 7, which starts at scan 1. The unknown 12345 is
    // left out without an error.
    ASSERT_THAT(received.ids(), ElementsAre(8, 7, 9));
    for (const auto& spectrum : received.spectra) {
        ASSERT_EQ(spectrum.mz.size(), 1u) << spectrum.id;
        EXPECT_GT(spectrum.mz[0], 0.0);
    }
    // The sum of the four values around the top of the summed triangle: 4800 + 2 * 2400 + 1200.
    EXPECT_EQ(received.spectra[1].intensities[0], 10800.0F);
    // Same parent, same index: the same m/z.
    EXPECT_EQ(received.spectra[0].mz[0], received.spectra[1].mz[0]);
}

TEST_F(SpectrumExports, FrameExportsReadThePrecursorsOfTheFrame) {
    open();
    Received received;
    ASSERT_EQ(library().ravo_read_korix_profile_msms_for_frame_v2(handle, 1, onProfile, &received),
              1u)
        << library().ravoError();
    // The argument is the parent frame, not a frame with the precursor's scans: frame 1 yields 8
    // and 7 although their windows lie in frames 10, 12 and 15.
    EXPECT_THAT(received.ids(), ElementsAre(8, 7));

    plainReceived().spectra.clear();
    ASSERT_EQ(library().ravo_read_korix_msms_for_frame(handle, 2, onPlainCentroided), 1u);
    EXPECT_THAT(plainReceived().ids(), ElementsAre(9));
    plainReceived().spectra.clear();
    // Frame 15 has windows of precursors 7 and 9 but is parent of none, which is a success without
    // callbacks.
    ASSERT_EQ(library().ravo_read_korix_profile_msms_for_frame(handle, 15, onPlainProfile), 1u);
    EXPECT_TRUE(plainReceived().spectra.empty());
}

TEST_F(SpectrumExports, ListExportsWithoutUserData) {
    open();
    plainReceived().spectra.clear();
    const int64_t ids[] = {8};
    ASSERT_EQ(library().ravo_read_korix_msms(handle, ids, 1, onPlainCentroided), 1u);
    ASSERT_EQ(library().ravo_read_korix_profile_msms(handle, ids, 1, onPlainProfile), 1u);
    // Both exports report to the shared receiver, so id 8 appears twice, first centroided and then
    // as a profile.
    ASSERT_THAT(plainReceived().ids(), ElementsAre(8, 8));
    EXPECT_EQ(plainReceived().spectra[1].profile[3000], 800);
}

TEST_F(SpectrumExports, UnknownIdsAndEmptyListsSucceedWithoutCallbacks) {
    open();
    Received received;
    const int64_t unknown[] = {100, -5};
    EXPECT_EQ(library().ravo_read_korix_msms_v2(handle, unknown, 2, onCentroided, &received), 1u);
    // With a count of 0 neither the list nor the callback is looked at, so both may be null.
    EXPECT_EQ(library().ravo_read_korix_msms_v2(handle, nullptr, 0, nullptr, nullptr), 1u);
    EXPECT_EQ(library().ravo_read_korix_profile_msms(handle, nullptr, 0, nullptr), 1u);
    EXPECT_TRUE(received.spectra.empty());
}

TEST_F(SpectrumExports, NullPointersAndCallbacksAreRefusedWithTheirTexts) {
    open();
    Received received;
    const int64_t ids[] = {7};
    // Both pointers are null here; the text shows that the list is checked before the callback.
    EXPECT_EQ(library().ravo_read_korix_msms_v2(handle, nullptr, 1, nullptr, nullptr), 0u);
    EXPECT_EQ(library().ravoError(), "expected non-null 'precursors' pointer");
    EXPECT_EQ(library().ravo_read_korix_profile_msms_v2(handle, ids, 1, nullptr, nullptr), 0u);
    EXPECT_EQ(library().ravoError(), "expected non-null callback");
    EXPECT_EQ(library().ravo_read_korix_msms(handle, nullptr, 3, onPlainCentroided), 0u);
    EXPECT_EQ(library().ravoError(), "expected non-null 'precursors' pointer");
    EXPECT_EQ(library().ravo_read_korix_profile_msms(handle, ids, 1, nullptr), 0u);
    EXPECT_EQ(library().ravoError(), "expected non-null callback");
    EXPECT_EQ(library().ravo_read_korix_msms_for_frame_v2(handle, 1, nullptr, nullptr), 0u);
    EXPECT_EQ(library().ravoError(), "expected non-null callback");
    EXPECT_EQ(library().ravo_read_korix_profile_msms_for_frame(handle, 1, nullptr), 0u);
    EXPECT_EQ(library().ravoError(), "expected non-null callback");
    EXPECT_EQ(library().ravo_extract_profile_for_frame(handle, 1, 0, 1, nullptr, nullptr), 0u);
    EXPECT_EQ(library().ravoError(), "expected non-null callback");
    EXPECT_EQ(
        library().ravo_extract_centroided_spectrum_for_frame(handle, 1, 0, 1, nullptr, nullptr),
        0u);
    EXPECT_EQ(library().ravoError(), "expected non-null callback");
    EXPECT_TRUE(received.spectra.empty());
}

TEST_F(SpectrumExports, AcquisitionWithoutPrecursorTableFailsOnlyTheKorixExports) {
    // Has to be set before open() writes the files.
    acquisition.writePrecursorTables = false;
    open();
    Received received;
    const int64_t ids[] = {7};
    EXPECT_EQ(library().ravo_read_korix_msms_for_frame_v2(handle, 1, onCentroided, &received), 0u);
    EXPECT_EQ(library().ravoError(), "No Precursor table found. This is not a KORIX analysis");
    EXPECT_EQ(library().ravo_read_korix_profile_msms_v2(handle, ids, 1, onProfile, &received), 0u);
    EXPECT_EQ(library().ravoError(), "No Precursor table found. This is not a KORIX analysis");
    // Extracting a frame's own spectrum needs no precursors, so it still works on the same handle
    // after the two failures.
    EXPECT_EQ(library().ravo_extract_profile_for_frame(handle, 1, 0, 4, onProfile, &received), 1u);
    EXPECT_THAT(received.ids(), ElementsAre(1));
}

TEST_F(SpectrumExports, ScanRangeMismatchBetweenFramesFails) {
    // Precursor 8 now covers [0, 1) in frame 12 but [0, 2) in frame 15. Frames of one precursor
    // are summed over the same scans, so this is an error and not a merge.
    acquisition.msmsWindows.push_back({8, 15, 0, 2});
    open();
    Received received;
    const int64_t ids[] = {8};
    EXPECT_EQ(library().ravo_read_korix_msms_v2(handle, ids, 1, onCentroided, &received), 0u);
    EXPECT_EQ(library().ravoError(),
              "Invalid data, precursor scan ranges have to be identical for every frame, "
              "mismatch for precursor 8");
}

TEST_F(SpectrumExports, FrameSpectrumOfAScanRange) {
    open();
    Received received;
    ASSERT_EQ(library().ravo_extract_profile_for_frame(handle, 12, 1, 4, onProfile, &received), 1u)
        << library().ravoError();
    ASSERT_EQ(library().ravo_extract_centroided_spectrum_for_frame(handle, 12, 1, 4, onCentroided,
                                                                   &received),
              1u)
        << library().ravoError();
    ASSERT_THAT(received.ids(), ElementsAre(12, 12));
    // Scans 1, 2 and 3 of frame 12 at 800 each.
    EXPECT_EQ(received.spectra[0].profile[3000], 2400);
    ASSERT_EQ(received.spectra[1].mz.size(), 1u);
    // Three scans of the triangle: the four values 1200, 2400, 1200 and 600 around the top.
    EXPECT_EQ(received.spectra[1].intensities[0], 5400.0F);
}

TEST_F(SpectrumExports, FrameSpectrumChecksTheFrameAndTheRange) {
    open();
    Received received;
    EXPECT_EQ(library().ravo_extract_profile_for_frame(handle, 99, 0, 1, onProfile, &received), 0u);
    EXPECT_EQ(library().ravoError(), "Invalid frame Id: 99");
    // Frame 12 has scans 0 to 3, so 4 is the largest end accepted.
    EXPECT_EQ(library().ravo_extract_profile_for_frame(handle, 12, 0, 5, onProfile, &received), 0u);
    EXPECT_EQ(library().ravoError(),
              "Invalid scan range for frame, got [0, 5], frame has only [4] scans");
    EXPECT_EQ(library().ravo_extract_centroided_spectrum_for_frame(handle, 12, 3, 2, onCentroided,
                                                                   &received),
              0u);
    EXPECT_EQ(library().ravoError(), "Invalid scan range, scan_end must be >= scan_begin");
    // Begin equal to end is allowed here, unlike in the scan reading exports: the callback still
    // runs once, with a profile of zeros.
    EXPECT_EQ(library().ravo_extract_profile_for_frame(handle, 12, 2, 2, onProfile, &received), 1u);
    ASSERT_EQ(received.spectra.size(), 1u);
    EXPECT_EQ(received.spectra[0].profile, std::vector<std::int32_t>(100, 0));
}

TEST_F(SpectrumExports, FrameWithoutCalibrationRowIsNoMzTrafo) {
    // Index 3 is the frame with id 12, the one read below.
    acquisition.frames[3].calibration.mzCalibration = 42;
    open();
    Received received;
    EXPECT_EQ(library().ravo_extract_profile_for_frame(handle, 12, 0, 1, onProfile, &received), 0u);
    EXPECT_EQ(library().ravoError(), "No m/z trafo available.");
}

TEST_F(SpectrumExports, SumsBeyondTheInt32RangeSaturate) {
    // Scans 1 and 2 are those of precursor 7. Over three frames the sum is 6 * 3,000,000,000 =
    // 18,000,000,000, beyond 32 bits signed or unsigned, so a wrapped sum would differ from the
    // limit expected below.
    for (auto& frame : acquisition.frames) {
        frame.scans[1] = {{3000, 3'000'000'000u}};
        frame.scans[2] = {{3000, 3'000'000'000u}};
    }
    open();
    Received received;
    const int64_t ids[] = {7};
    ASSERT_EQ(library().ravo_read_korix_profile_msms_v2(handle, ids, 1, onProfile, &received), 1u)
        << library().ravoError();
    ASSERT_EQ(library().ravo_read_korix_msms_v2(handle, ids, 1, onCentroided, &received), 1u)
        << library().ravoError();
    ASSERT_EQ(received.spectra.size(), 2u);
    EXPECT_EQ(received.spectra[0].profile[3000], std::numeric_limits<std::int32_t>::max());
    ASSERT_EQ(received.spectra[1].intensities.size(), 1u);
    // The centroid sum stops at the int32 limit too. As a float that limit rounds to 2147483648,
    // hence the same cast on the expected side.
    EXPECT_EQ(received.spectra[1].intensities[0],
              static_cast<float>(std::numeric_limits<std::int32_t>::max()));
}

TEST_F(SpectrumExports, ClosedHandleIsRefused) {
    open();
    library().ravo_close(handle);
    Received received;
    const int64_t ids[] = {7};
    EXPECT_EQ(library().ravo_read_korix_msms_v2(handle, ids, 1, onCentroided, &received), 0u);
    EXPECT_EQ(library().ravo_extract_profile_for_frame(handle, 12, 0, 1, onProfile, &received), 0u);
    EXPECT_TRUE(received.spectra.empty());
    // Keeps TearDown from closing the same handle a second time.
    handle = 0;
}

}  // namespace
