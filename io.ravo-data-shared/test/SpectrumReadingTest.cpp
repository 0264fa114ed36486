/*
 * Writes spectrum acquisitions with known line and profile data, opens them with ovs_open and
 * checks that the reads return the arrays unchanged or fail with their texts. The helper makes the
 * spectra, and the fixture keeps folder and handle together for the length of a test. Lengths and
 * return values count peaks or profile values, not bytes, and 0 stands both for a failure and for
 * a spectrum without peaks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "HostLibrary.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

using ravotest::library;

// Derives the values from the index, so a swapped or shifted peak is noticed: peak 2 has position
// 106.5, intensity 12 and width 1.0. The steps are exact in binary, which lets the tests compare
// with ==. The profile has 50 values whatever the number of peaks, and from the second on they
// exceed 16 bits.
qorv::test::TestSpectrum spectrum(std::int64_t id, std::size_t peaks) {
    qorv::test::TestSpectrum s;
    s.id = id;
    for (std::size_t i = 0; i < peaks; ++i) {
        s.positions.push_back(100.0 + 3.25 * static_cast<double>(i));
        s.intensities.push_back(10.0f + static_cast<float>(i));
        s.widths.push_back(0.5f + 0.25f * static_cast<float>(i));
    }
    for (std::uint32_t i = 0; i < 50; ++i) {
        s.profile.push_back(i * 70001u);
    }
    return s;
}

// Writes the folder before opening it; the destructor closes the handle before the member temp is
// destroyed.
struct SpectrumFixture {
    qorv::test::TempFolder temp;
    uint64_t handle = 0;
    explicit SpectrumFixture(qorv::test::SpectrumAcquisition acq) {
        qorv::test::writeSpectrumAcquisition(temp.path(), acq);
        handle = library().ovs_open(temp.path().string().c_str(), 0);
        EXPECT_NE(handle, 0u) << library().ovsError();
    }
    ~SpectrumFixture() { library().ovs_close(handle); }
};

TEST(SpectrumReading, LineAndProfileSpectraWithTheBufferProtocol) {
    qorv::test::SpectrumAcquisition acq;
    acq.spectra = {spectrum(1, 6), spectrum(2, 0), spectrum(3, 3)};
    // This spectrum has three peaks but no stored count, which must be an error, unlike spectrum 2
    // with a count of zero.
    acq.spectra[2].nullNumPeaks = true;
    SpectrumFixture fixture(acq);
    const auto& expected = acq.spectra[0];

    std::vector<double> positions(6, -1.0);
    std::vector<float> intensities(6, -1.0f);
    std::vector<float> widths(6, -1.0f);
    // Five places for six peaks: the call returns the number needed and leaves the arrays alone.
    EXPECT_EQ(library().ovs_read_line_spectrum(fixture.handle, 1, positions.data(),
                                               intensities.data(), 5),
              6u);
    EXPECT_EQ(positions[0], -1.0);
    EXPECT_EQ(library().ovs_read_line_spectrum_with_width(fixture.handle, 1, positions.data(),
                                                          intensities.data(), widths.data(), 6),
              6u);
    EXPECT_EQ(positions, expected.positions);
    EXPECT_EQ(intensities, expected.intensities);
    EXPECT_EQ(widths, expected.widths);

    std::vector<std::uint32_t> profile(50);
    EXPECT_EQ(library().ovs_read_profile_spectrum(fixture.handle, 1, nullptr, 0), 50u);
    EXPECT_EQ(library().ovs_read_profile_spectrum(fixture.handle, 1, profile.data(), 50), 50u);
    EXPECT_EQ(profile, expected.profile);

    // As 0 is ambiguous, an unchanged error text is what tells an empty spectrum from a failed
    // read.
    const std::string before = library().ovsError();
    EXPECT_EQ(library().ovs_read_line_spectrum(fixture.handle, 2, positions.data(),
                                               intensities.data(), 6),
              0u);
    EXPECT_EQ(library().ovsError(), before);  // no peaks is no failure
    EXPECT_EQ(library().ovs_read_line_spectrum(fixture.handle, 3, positions.data(),
                                               intensities.data(), 6),
              0u);
    EXPECT_EQ(library().ovsError(),
              "CorruptFrameDataError for FrameId=3: Number of line peaks missing or negative.");
    EXPECT_EQ(library().ovs_read_line_spectrum(fixture.handle, 9, positions.data(),
                                               intensities.data(), 6),
              0u);
    EXPECT_EQ(library().ovsError(), "CorruptFrameDataError for FrameId=9: Frame doesn't exist");
    EXPECT_EQ(library().ovs_read_profile_spectrum(fixture.handle, 1, nullptr, 3), 0u);
    EXPECT_EQ(library().ovsError(), "buffer is a null pointer but its length is not 0.");
    // Still usable.
    EXPECT_EQ(library().ovs_read_profile_spectrum(fixture.handle, 3, profile.data(), 50), 50u);
}

TEST(SpectrumReading, AcquisitionsWithoutWidthsOrProfiles) {
    qorv::test::SpectrumAcquisition acq;
    // The spectrum below still carries widths and a profile; these two settings alone have to make
    // the reads refuse them.
    acq.globalMetadata["HasLineSpectraPeakWidth"] = "0";
    acq.globalMetadata["HasProfileSpectra"] = "0";
    acq.spectra = {spectrum(1, 4)};
    SpectrumFixture fixture(acq);
    double positions[4];
    float intensities[4];
    float widths[4];
    // Missing widths affect only the call that asks for them.
    EXPECT_EQ(library().ovs_read_line_spectrum(fixture.handle, 1, positions, intensities, 4), 4u);
    EXPECT_EQ(positions[3], acq.spectra[0].positions[3]);
    EXPECT_EQ(library().ovs_read_line_spectrum_with_width(fixture.handle, 1, positions, intensities,
                                                          widths, 4),
              0u);
    EXPECT_EQ(library().ovsError(),
              "Invalid call to getLineSpectrum(), peak width are not available");
    std::uint32_t profile[4];
    EXPECT_EQ(library().ovs_read_profile_spectrum(fixture.handle, 1, profile, 4), 0u);
    EXPECT_EQ(library().ovsError(),
              "CorruptFrameDataError for FrameId=1: No profile spectra supported in this "
              "analysis.");
}

}  // namespace
