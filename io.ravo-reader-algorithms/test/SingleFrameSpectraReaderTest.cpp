/*
 * Checks a reader that sums or centroids a half-open scan range of one frame, against acquisitions
 * written for each test. A test first changes `acquisition` or `calibration` in memory; reader()
 * then writes the acquisition to the test's folder, opens it and builds the reader over it, so a
 * change to `acquisition` after that call is not seen. Spectra come back through the callbacks of
 * Deliveries, failures as the text of the exception.
 */
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SpectraReaderFixture.hpp"
#include "qorv/io/algorithms/SingleFrameSpectraReader.hpp"
#include "qorv/test/ErrorText.hpp"
#include "qorv/test/LogCapture.hpp"

namespace qorv::io::algorithms::testing {
namespace {

using qorv::test::errorText;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr double kWidthParameter = 15000.0;

class SingleFrameReader : public SpectraReaderTest {
  protected:
    // Ten scans of three peaks: scan s holds the indices 2000 + 10 s to 2002 + 10 s, so different
    // scan ranges give different profiles.
    void SetUp() override { acquisition.frames = {patternFrame(3, 10, 2000)}; }

    // Each call writes the folder anew and destroys the OvdReader of the call before, so keep no
    // reader across a second call.
    SingleFrameSpectraReader reader(std::int64_t frameId, std::uint32_t begin, std::uint32_t end) {
        return SingleFrameSpectraReader(open(), frameId, begin, end, kWidthParameter, lookup());
    }
    std::string refusal(std::int64_t frameId, std::uint32_t begin, std::uint32_t end) {
        // No spectrum is read here, so the text comes from building the reader alone.
        return errorText<std::runtime_error>([&] { reader(frameId, begin, end); });
    }
};

TEST_F(SingleFrameReader, ProfileIsTheSumOfTheScanRangeWithTheFrameId) {
    Deliveries deliveries;
    reader(3, 2, 7).readProfileSpectrum(deliveries.profile());
    ASSERT_THAT(deliveries.ids(), ElementsAre(3));
    // Scans 2 to 6 end at index 2062, which makes a profile of 2162 values.
    EXPECT_EQ(deliveries.all[0].profile, expectedProfile({&frame(3)}, 2, 7));
    EXPECT_THAT(requestedFrames, ElementsAre(3));
}

TEST_F(SingleFrameReader, EmptyRangeGivesAHundredZerosOrNoPeaks) {
    Deliveries profile, centroided;
    reader(3, 4, 4).readProfileSpectrum(profile.profile());
    // A begin equal to the scan count is accepted as long as the range is empty.
    reader(3, 10, 10).readCentroidedSpectrum(centroided.centroided());
    ASSERT_EQ(profile.all.size(), 1u);
    EXPECT_EQ(profile.all[0].profile, std::vector<std::int32_t>(100, 0));
    ASSERT_EQ(centroided.all.size(), 1u);
    EXPECT_TRUE(centroided.all[0].mz.empty());
    EXPECT_TRUE(centroided.all[0].heights.empty());
    EXPECT_TRUE(centroided.all[0].sums.empty());
}

TEST_F(SingleFrameReader, FrameAndScanRangeAreCheckedAndLogged) {
    qorv::test::LogCapture capture;
    EXPECT_EQ(refusal(77, 0, 1), "Invalid frame Id: 77");
    EXPECT_EQ(refusal(3, 0, 11),
              "Invalid scan range for frame, got [0, 11], frame has only [10] scans");
    // Both bounds lie within the 10 scans, so only their order is wrong.
    EXPECT_EQ(refusal(3, 6, 5), "Invalid scan range, scan_end must be >= scan_begin");
    EXPECT_THAT(capture.lines(),
                Contains(HasSubstr("[ERROR] qorv.io.algorithms.SingleFrameSpectraReader: Invalid "
                                   "frame Id: 77\n")));
}

TEST_F(SingleFrameReader, EmptyCalibrationIsNoTrafoAvailable) {
    // lookup() hands out `calibration` as it stands when asked, so the reader gets a null
    // transformator.
    calibration.reset();
    Deliveries deliveries;
    EXPECT_EQ(errorText<std::runtime_error>(
                  [&] { reader(3, 0, 2).readProfileSpectrum(deliveries.profile()); }),
              "No m/z trafo available.");
    EXPECT_TRUE(deliveries.all.empty());
}

TEST_F(SingleFrameReader, ZeroTimeBaseGivesADefinedSpectrumOrTheWidthError) {
    // c0 below the time delay: no width covers any index.
    calibration = makeTof(0.0, 1.5e4);
    EXPECT_EQ(errorText<std::runtime_error>(
                  [&] { reader(3, 0, 1).readCentroidedSpectrum([](auto&&...) {}); }),
              "setWidths() reached maximum width.");

    // c0 above the time delay: width 1 everywhere, and every index at the one mass.
    calibration = makeTof(0.0, 2.5e4);
    Deliveries deliveries;
    reader(3, 0, 1).readCentroidedSpectrum(deliveries.centroided());
    ASSERT_EQ(deliveries.all.size(), 1u);
    const Delivery& spectrum = deliveries.all[0];
    ASSERT_FALSE(spectrum.mz.empty());
    EXPECT_EQ(spectrum.mz.size(), spectrum.sums.size());
    // With one mass for all indices, the first m/z equals that of index 0 wherever the peak lies.
    EXPECT_EQ(spectrum.mz.front(), calibration->DIndexToMass(0.0));
}

TEST_F(SingleFrameReader, ProfileLengthIsBoundedByTheNumberOfBins) {
    acquisition.globalMetadata["DigitizerNumSamples"] = "5000";
    acquisition.frames[0].scans[0] = {{10, 7}, {4'000'000, 9}};
    Deliveries deliveries;
    reader(3, 0, 1).readProfileSpectrum(deliveries.profile());
    ASSERT_EQ(deliveries.all.size(), 1u);
    // Index 4,000,000 would need 4,000,100 values; the 5000 samples bound the length to 5000 +
    // 100, and the value at index 10 still arrives.
    ASSERT_EQ(deliveries.all[0].profile.size(), 5100u);
    EXPECT_EQ(deliveries.all[0].profile[10], 7);
}

TEST_F(SingleFrameReader, IntensitiesFollowTheSchemaNormalisation) {
    // Schema 3 scales to 100 ms: an accumulation time of 50 ms doubles every intensity.
    acquisition.frames[0].accumulationTime = 50.0;
    Deliveries deliveries;
    reader(3, 0, 1).readProfileSpectrum(deliveries.profile());
    ASSERT_EQ(deliveries.all.size(), 1u);
    // Scan 0 holds the intensities 100, 101 and 102 at the indices 2000 to 2002.
    EXPECT_EQ(deliveries.all[0].profile[2000], 200);
    EXPECT_EQ(deliveries.all[0].profile[2002], 204);
}

}  // namespace
}  // namespace qorv::io::algorithms::testing
