/*
 * Runs the precursor reader on small acquisitions and compares what it delivers with results
 * worked out separately. Each fixture describes its acquisition in SetUp, a test may alter that
 * description before opening it, and the reader then passes its spectra to a Deliveries object.
 * Expected profiles are summed from the described frames, and expected peaks come from calling the
 * peak finder on that sum and converting the positions to m/z. Further tests cover inconsistent
 * data, the choice of calibration and the lookup of a parent frame's precursors.
 */
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SpectraReaderFixture.hpp"
#include "qorv/algorithm/process-frames/SumPeakFinder.hpp"
#include "qorv/calibration/Utilities/TofTransformatorInfo.hpp"
#include "qorv/io/algorithms/KorixMsmsSpectraReader.hpp"
#include "qorv/io/calibration/CorruptDataError.hpp"
#include "qorv/test/ErrorText.hpp"
#include "qorv/test/LogCapture.hpp"
#include "qorv/test/RandomFrames.hpp"

namespace qorv::io::algorithms::testing {
namespace {

using qorv::io::ravo::CompressionType;
using qorv::test::errorText;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr double kWidthParameter = 15000.0;

// Parent frames 1 and 2; fragment frames 10, 12 and 15. Precursor 7 (parent 1) is measured in
// all three over scans [2, 5), 3 (parent 1) in frame 12 only; 4 and 9 (parent 2) in frame 15.
class KorixReader : public SpectraReaderTest,
                    public ::testing::WithParamInterface<CompressionType> {
  protected:
    // Each window row gives the precursor, the fragment frame and a scan range with exclusive end.
    // Precursor 9 is listed before 4, so a delivery of 4 before 9 cannot come from the order of
    // the rows.
    void SetUp() override {
        acquisition.setCompressionType(GetParam());
        acquisition.frames = {patternFrame(1, 6, 500), patternFrame(2, 6, 600),
                              patternFrame(10, 6, 1000), patternFrame(12, 6, 1001),
                              patternFrame(15, 6, 1000)};
        acquisition.precursors = {{7, 1, 3.0}, {3, 1, 1.0}, {9, 2, 2.0}, {4, 2, 2.5}};
        acquisition.msmsWindows = {{7, 10, 2, 5}, {7, 12, 2, 5}, {7, 15, 2, 5},
                                   {3, 12, 0, 2}, {9, 15, 1, 3}, {4, 15, 3, 6}};
    }

    // Passing the fixture's lookup makes the m/z conversion use the fixture's calibration instead
    // of the one stored with the acquisition, and lets tests see which frames were asked for.
    KorixMsmsSpectraReader reader(std::vector<std::int64_t> ids) {
        return KorixMsmsSpectraReader(open(), std::move(ids), kWidthParameter, lookup());
    }
};

TEST_P(KorixReader, PrecursorOfThreeFramesIsDeliveredOnceWithTheirSum) {
    Deliveries deliveries;
    reader({7}).readProfileSpectra(deliveries.profile());
    ASSERT_THAT(deliveries.ids(), ElementsAre(7));
    EXPECT_EQ(deliveries.all[0].profile,
              expectedProfile({&frame(10), &frame(12), &frame(15)}, 2, 5));
    // Three fragment frames were summed, yet only parent frame 1 is asked for its calibration.
    EXPECT_THAT(requestedFrames, ElementsAre(1));
}

TEST_P(KorixReader, SpectraComeByLastFrameThenParentThenId) {
    Deliveries deliveries;
    reader({9, 4, 3, 7, 1234}).readProfileSpectra(deliveries.profile());
    // Precursor 3 ends in frame 12 and comes first. The others end in frame 15, where 7 leads
    // because its parent 1 precedes parent 2, and then 4 precedes 9. The id 1234 has no precursor
    // row and is passed over without an error.
    EXPECT_THAT(deliveries.ids(), ElementsAre(3, 7, 4, 9));
    EXPECT_EQ(deliveries.all[0].profile, expectedProfile({&frame(12)}, 0, 2));
    EXPECT_EQ(deliveries.all[2].profile, expectedProfile({&frame(15)}, 3, 6));
    // One calibration per parent frame.
    EXPECT_THAT(requestedFrames, ElementsAre(1, 2));
}

TEST_P(KorixReader, UnknownOrNoIdsDeliverNothing) {
    // An empty id list and a list of unknown ids must both construct and read without an
    // exception.
    for (const auto& ids : {std::vector<std::int64_t>{}, std::vector<std::int64_t>{99, -1}}) {
        Deliveries deliveries;
        reader(ids).readCentroidedSpectra(deliveries.centroided());
        EXPECT_TRUE(deliveries.all.empty());
    }
}

TEST_P(KorixReader, CentroidedSpectrumIsTheFindersPeaksOfTheSumInMz) {
    Deliveries deliveries;
    reader({7}).readCentroidedSpectra(deliveries.centroided());
    ASSERT_THAT(deliveries.ids(), ElementsAre(7));

    const auto profile = expectedProfile({&frame(10), &frame(12), &frame(15)}, 2, 5);
    std::vector<double> positions;
    std::vector<float> heights, sums;
    // The first three numbers stand where c0, the time delay and the time base of a calibration
    // go. They have to agree with the fixture's calibration, since other peak widths could give
    // other peaks.
    qorv::algorithm::WidthTable widths(1.5e4, 2.0e4, 100.0, kWidthParameter);
    qorv::algorithm::findSumPeaks(widths, profile, 0, {&positions, &heights, &sums, 0.0F});
    ASSERT_FALSE(positions.empty());
    std::vector<double> mz;
    // Peaks are found on the index axis, and only their positions are converted afterwards;
    // heights and sums stay as found.
    calibration->DIndexToMass(positions, mz);

    const Delivery& spectrum = deliveries.all[0];
    // The comparison is exact, with no tolerance, so the reader has to reach the same
    // floating-point values as the direct calls above.
    EXPECT_EQ(spectrum.mz, mz);
    EXPECT_EQ(spectrum.heights, heights);
    EXPECT_EQ(spectrum.sums, sums);
}

// Decoded scans with zero intensities (and, in type 2 frames, repeated indices) sum as their
// other peaks do, and the centroided spectrum is the finder's peaks of that sum.
TEST_P(KorixReader, ScansWithZeroIntensitiesSumAsTheirOtherPeaks) {
    std::mt19937 rng(31);
    qorv::test::RandomScanOptions options;
    options.numScans = 6;
    options.maxPeaksPerScan = 300;
    options.maxIndex = 20000;
    options.zeroIntensityShare = 0.3;
    // Scans written in the ScanLzf layout get no repeated index; the other layout may have them.
    options.strictlyAscending = GetParam() == CompressionType::ScanLzf;
    for (auto& f : acquisition.frames) {
        // Only the fragment frames get random scans. The parent frames supply the calibration and
        // add nothing to the sum.
        if (f.id >= 10) {
            f.scans = qorv::test::randomScans(rng, options);
        }
    }
    Deliveries profiles;
    Deliveries centroided;
    KorixMsmsSpectraReader korix = reader({7});
    korix.readProfileSpectra(profiles.profile());
    korix.readCentroidedSpectra(centroided.centroided());
    const auto profile = expectedProfile({&frame(10), &frame(12), &frame(15)}, 2, 5);
    ASSERT_EQ(profiles.all.size(), 1u);
    EXPECT_EQ(profiles.all[0].profile, profile);

    std::vector<double> positions;
    std::vector<float> heights, sums;
    qorv::algorithm::WidthTable widths(1.5e4, 2.0e4, 100.0, kWidthParameter);
    qorv::algorithm::findSumPeaks(widths, profile, 0, {&positions, &heights, &sums, 0.0F});
    // Makes sure the comparison below covers a good number of peaks, as two nearly empty lists
    // would match too easily.
    ASSERT_GT(positions.size(), 100u);
    std::vector<double> mz;
    calibration->DIndexToMass(positions, mz);
    ASSERT_EQ(centroided.all.size(), 1u);
    EXPECT_EQ(centroided.all[0].mz, mz);
    EXPECT_EQ(centroided.all[0].heights, heights);
    EXPECT_EQ(centroided.all[0].sums, sums);
}

TEST_P(KorixReader, ReadsCanBeRepeated) {
    KorixMsmsSpectraReader korix = reader({7, 3});
    Deliveries first, second;
    korix.readProfileSpectra(first.profile());
    korix.readProfileSpectra(second.profile());
    ASSERT_EQ(first.all.size(), 2u);
    ASSERT_EQ(second.all.size(), 2u);
    // Entry 1 is precursor 7, which ends in frame 15, after precursor 3. Its sum spans three
    // frames, so anything carried over from the first read would show up here.
    EXPECT_EQ(first.all[1].profile, second.all[1].profile);
}

TEST_P(KorixReader, ParentFrameTimesSelectPrecursors) {
    // Frames.Time is the frame id: only parent 2 lies in [1.5, 2.5].
    KorixMsmsSpectraReader korix = reader({7, 3, 4, 9});
    // The interval narrows the ids given to the constructor and must be set before the read.
    // Parent 1 has time 1 and lies outside, which drops 7 and 3.
    korix.preparePrecursors(ClosedInterval{1.5, 2.5});
    Deliveries deliveries;
    korix.readProfileSpectra(deliveries.profile());
    EXPECT_THAT(deliveries.ids(), ElementsAre(4, 9));
}

INSTANTIATE_TEST_SUITE_P(Layouts, KorixReader,
                         ::testing::Values(CompressionType::ScanLzf, CompressionType::FrameZstd));

// Holds two precursors of the same parent and no windows. The tests that need windows add their
// own, with or without a fault in them.
class KorixReaderErrors : public SpectraReaderTest {
  protected:
    void SetUp() override {
        acquisition.frames = {patternFrame(1, 4, 500), patternFrame(10, 4, 1000),
                              patternFrame(12, 4, 1000)};
        acquisition.precursors = {{7, 1, 0.0}, {8, 1, 0.0}};
    }
};

TEST_F(KorixReaderErrors, AnalysisWithoutPrecursorTableIsRefusedAndLogged) {
    acquisition.writePrecursorTables = false;
    // Opened ahead of the capture and outside the checked expression, so that the error and the
    // log line come from the reader's constructor and not from opening the acquisition.
    qorv::io::ravo::OvdReader& ovd = open();
    qorv::test::LogCapture capture;
    EXPECT_EQ(errorText<std::runtime_error>([&] { KorixMsmsSpectraReader(ovd, {7}, 1.0); }),
              "No Precursor table found. This is not a KORIX analysis");
    EXPECT_THAT(capture.lines(),
                Contains(HasSubstr("[ERROR] qorv.io.algorithms.KorixMsmsSpectraReader: No "
                                   "Precursor table found. This is not a KORIX analysis.\n")));
}

TEST_F(KorixReaderErrors, ScanRangeMismatchBetweenFramesNamesThePrecursor) {
    // The same precursor covers [0, 2) in frame 10 and [0, 3) in frame 12. The constructor already
    // refuses this, before a read is requested.
    acquisition.msmsWindows = {{7, 10, 0, 2}, {7, 12, 0, 3}};
    EXPECT_EQ(errorText<std::runtime_error>(
                  [&] { KorixMsmsSpectraReader(open(), {7}, kWidthParameter, lookup()); }),
              "Invalid data, precursor scan ranges have to be identical for every frame, "
              "mismatch for precursor 7");
}

TEST_F(KorixReaderErrors, PrecursorListedTwiceForAFrameIsCorruptBeforeAnyDelivery) {
    // Precursor 8 is complete after frame 10, while the repeated row belongs to frame 12. A check
    // made only on reaching frame 12 could come after 8 was delivered, so the empty deliveries
    // show that the rows are checked up front.
    acquisition.msmsWindows = {{8, 10, 0, 1}, {7, 10, 0, 2}, {7, 12, 0, 2}, {7, 12, 0, 2}};
    Deliveries deliveries;
    EXPECT_EQ(errorText<qorv::io::calibration::CorruptDataError>([&] {
                  KorixMsmsSpectraReader(open(), {7, 8}, kWidthParameter, lookup())
                      .readProfileSpectra(deliveries.profile());
              }),
              "Invalid data, precursor 7 is listed more than once for frame 12");
    EXPECT_TRUE(deliveries.all.empty());
}

TEST_F(KorixReaderErrors, ScanNumbersOutsideThirtyTwoBitsAreCorrupt) {
    // These are the nearest values on either side of the unsigned 32-bit range. Narrowed without a
    // check, 4,294,967,296 would wrap to 0 and turn the row into the plausible range [0, 2).
    for (const std::int64_t bad : {std::int64_t{-1}, std::int64_t{1} << 32}) {
        acquisition.msmsWindows = {{7, 10, bad, 2}};
        EXPECT_EQ(
            errorText<qorv::io::calibration::CorruptDataError>(
                [&] { KorixMsmsSpectraReader(open(), {7}, kWidthParameter, lookup()); }),
            "Invalid data, scan number " + std::to_string(bad) + " of precursor 7 out of range");
    }
}

TEST_F(KorixReaderErrors, EmptyParentCalibrationIsNoTrafoNeverANullCall) {
    acquisition.msmsWindows = {{7, 10, 0, 2}};
    // Leaves the lookup with no calibration to return. The constructor must report that itself, as
    // no read follows.
    calibration.reset();
    EXPECT_EQ(errorText<std::runtime_error>(
                  [&] { KorixMsmsSpectraReader(open(), {7}, kWidthParameter, lookup()); }),
              "No m/z trafo available.");
}

TEST_F(KorixReaderErrors, SummedIntensitiesSaturateAtTheInt32Range) {
    constexpr std::uint32_t kBig = 2'000'000'000;
    for (auto& f : acquisition.frames) {
        // Each of the two summed frames adds 2,000,000,000 at both indices. The total of
        // 4,000,000,000 exceeds 2,147,483,647, so both sums stop at that limit.
        f.scans[0] = {{700, kBig}, {701, kBig}};
    }
    acquisition.msmsWindows = {{7, 10, 0, 1}, {7, 12, 0, 1}};
    Deliveries profiles, centroids;
    KorixMsmsSpectraReader korix(open(), {7}, kWidthParameter, lookup());
    korix.readProfileSpectra(profiles.profile());
    korix.readCentroidedSpectra(centroids.centroided());
    ASSERT_EQ(profiles.all.size(), 1u);
    EXPECT_EQ(profiles.all[0].profile[700], std::numeric_limits<std::int32_t>::max());
    ASSERT_EQ(centroids.all.size(), 1u);
    ASSERT_EQ(centroids.all[0].sums.size(), 1u);
    // The two neighbouring indices form one peak. Its sum is a float and may pass the int32 limit,
    // so it is twice the saturated value and is not cut off again.
    EXPECT_EQ(centroids.all[0].sums[0], 2.0F * static_cast<float>(std::numeric_limits<int>::max()));
}

}  // namespace
}  // namespace qorv::io::algorithms::testing

namespace qorv::io::algorithms::testing {
namespace {

// Through the acquisition reader's own calibrations: parent frame 1 has MzCalibration row 1,
// fragment frame 10 row 2; the peaks and their m/z follow the parent's.
class KorixReaderCalibrations : public SpectraReaderTest {
  protected:
    void SetUp() override {
        acquisition.frames = {patternFrame(1, 4, 500), patternFrame(10, 4, 30000)};
        // Position 1 in the list is frame 10, the fragment frame. The parent frame keeps its
        // default row, so the two frames have different calibrations.
        acquisition.frames[1].calibration.mzCalibration = 2;
        qorv::test::TestMzCalibration fragmentRow;
        fragmentRow.id = 2;
        fragmentRow.coefficients = {313.5, 150000.0, 0.0, 0.0, 0.0};
        acquisition.calibrations.mz.push_back(fragmentRow);
        acquisition.precursors = {{7, 1, 0.0}};
        acquisition.msmsWindows = {{7, 10, 0, 4}};
    }
};

TEST_F(KorixReaderCalibrations, PeaksAreConvertedWithTheParentFramesCalibration) {
    qorv::io::ravo::OvdReader& ovd = open();
    Deliveries deliveries;
    // Without a lookup argument the reader takes its calibrations from the acquisition reader.
    KorixMsmsSpectraReader(ovd, {7}, kWidthParameter)
        .readCentroidedSpectra(deliveries.centroided());
    ASSERT_EQ(deliveries.all.size(), 1u);

    const auto parent = ovd.getMzTrafo(1, false);
    const qorv::calibration::TofTransformatorInfo info(parent);
    // Peak widths depend on the calibration as well, so the expected widths are built from the
    // parent's values and not only the final m/z.
    qorv::algorithm::WidthTable widths(info.c0(), info.timeDelay(), info.timeBase(),
                                       kWidthParameter);
    std::vector<double> positions;
    std::vector<float> heights, sums;
    qorv::algorithm::findSumPeaks(widths, expectedProfile({&frame(10)}, 0, 4), 0,
                                  {&positions, &heights, &sums, 0.0F});
    ASSERT_FALSE(positions.empty());
    std::vector<double> mz;
    parent->DIndexToMass(positions, mz);
    EXPECT_EQ(deliveries.all[0].mz, mz);
    EXPECT_EQ(deliveries.all[0].sums, sums);

    std::vector<double> fragmentMz;
    ovd.getMzTrafo(10, false)->DIndexToMass(positions, fragmentMz);
    // The same positions converted with the fragment frame's calibration must differ. Otherwise
    // the equality above would hold whichever frame's calibration had been used.
    EXPECT_NE(deliveries.all[0].mz, fragmentMz);
}

TEST_F(KorixReaderCalibrations, ParentWithoutCalibrationRowIsNoTrafoAvailable) {
    // The acquisition has no calibration row 99. This must end in the same error as a lookup that
    // returns nothing.
    acquisition.frames[0].calibration.mzCalibration = 99;
    EXPECT_EQ(errorText<std::runtime_error>(
                  [&] { KorixMsmsSpectraReader(open(), {7}, kWidthParameter); }),
              "No m/z trafo available.");
}

}  // namespace
}  // namespace qorv::io::algorithms::testing

namespace qorv::io::algorithms::testing {
namespace {

// Gives frame 1 two precursors, listed as 5 and then 3, and frame 2 a single one.
class PrecursorsOfFrame : public SpectraReaderTest {
  protected:
    void SetUp() override {
        acquisition.frames = {patternFrame(1, 2, 500), patternFrame(2, 2, 500)};
        acquisition.precursors = {{5, 1, 0.0}, {3, 1, 0.0}, {8, 2, 0.0}};
    }
};

TEST_F(PrecursorsOfFrame, AreTheRowsWithTheFrameAsParent) {
    qorv::io::ravo::OvdReader& ovd = open();
    // The order of the returned ids is left open, so callers should not rely on it.
    EXPECT_THAT(getPrecursorIdsOfFrame(ovd, 1), ::testing::UnorderedElementsAre(3, 5));
    EXPECT_THAT(getPrecursorIdsOfFrame(ovd, 2), ElementsAre(8));
    // A frame that does not exist gives an empty list, not an error.
    EXPECT_TRUE(getPrecursorIdsOfFrame(ovd, 3).empty());
}

TEST_F(PrecursorsOfFrame, NeedThePrecursorTable) {
    // A missing table is an error, unlike a frame without precursors, so the two cases stay
    // distinguishable.
    acquisition.writePrecursorTables = false;
    EXPECT_EQ(errorText<std::runtime_error>([&] { getPrecursorIdsOfFrame(open(), 1); }),
              "No Precursor table found. This is not a KORIX analysis");
}

}  // namespace
}  // namespace qorv::io::algorithms::testing
