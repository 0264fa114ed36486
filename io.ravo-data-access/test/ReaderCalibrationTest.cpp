/*
 * Writes small acquisitions into temporary folders, opens them with the two readers and checks
 * which calibration, info value or error text comes back when no recalibration state exists.
 * Transformators are compared through the masses they give for three fixed indices, not by
 * pointer. The acquisition has to be written before a reader is constructed, because the
 * constructor already reads the folder and may throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/io/ravo/OvsReader.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/ErrorKinds.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

using qorv::io::ravo::OvdReader;
using qorv::io::ravo::OvsReader;
using qorv::test::tracedErrorText;

// Frame 1 at other temperatures than its row, which carries correction factors.
qorv::test::FrameAcquisition compensatedFrame() {
    qorv::test::FrameAcquisition acq;
    // Without correction factors the frame's temperatures would have no effect, and the
    // compensated masses could not differ from the reference masses as the first test demands.
    acq.calibrations.mz[0].dC1 = 30.0;
    acq.calibrations.mz[0].dC2 = 10.0;
    acq.calibrations.info = {{"-", "Key", std::string("value"), std::nullopt}};
    qorv::test::TestFrame frame;
    frame.scans = {{}};
    frame.calibration.t1 = 27.0;
    frame.calibration.t2 = 21.0;
    acq.frames = {frame};
    return acq;
}

std::vector<double> massesOf(const qorv::calibration::ICalibrationTransformator& trafo) {
    std::vector<double> masses;
    trafo.DIndexToMass(std::vector<double>{1000.0, 150000.5, 390000.0}, masses);
    return masses;
}

TEST(ReaderCalibration, WithoutRecalibrationStateEveryRequestIsTheAcquisitionsOwn) {
    const qorv::test::TempFolder temp;
    qorv::test::writeFrameAcquisition(temp.path(), compensatedFrame());
    // With no recalibration state to find, asking for one must change nothing, so both values
    // share one set of expectations.
    for (const bool recalibrationRequested : {false, true}) {
        const OvdReader reader(temp.path(), recalibrationRequested);
        EXPECT_FALSE(reader.hasRecalibratedState());
        EXPECT_EQ(reader.getCalibrationStateUUID(), "");
        const auto own = reader.getMzTrafo(1, false);
        ASSERT_TRUE(own);
        EXPECT_EQ(massesOf(*reader.getMzTrafo(1, true)), massesOf(*own));
        EXPECT_EQ(massesOf(*reader.getInstrumentMzTrafo(1)), massesOf(*own));
        // The reference calibration is the same row, uncompensated.
        EXPECT_NE(massesOf(*reader.getReferenceMzTrafo(false)), massesOf(*own));
        EXPECT_TRUE(reader.getMobTrafo(1));
        EXPECT_EQ(reader.getCalibrationInfoString(true, "Key"), "value");
        EXPECT_EQ(reader.getCalibrationInfoBlob(true, "Key"),
                  (std::vector<std::uint8_t>{'v', 'a', 'l', 'u', 'e'}));
        // The info entry was written with "-", which true selects; for false nothing is found, and
        // the result is empty, not an exception.
        EXPECT_FALSE(reader.getCalibrationInfoString(false, "Key"));
    }
}

TEST(ReaderCalibration, SpectrumReaderCalibrationsAndTheirErrors) {
    const qorv::test::TempFolder temp;
    qorv::test::SpectrumAcquisition acq;
    acq.spectra.resize(2);
    acq.spectra[1].id = 2;
    // Spectrum 2 exists but points to calibration 5, which gives a null transformator, while id 3
    // has no spectrum at all and throws.
    acq.spectra[1].calibration.mzCalibration = 5;
    qorv::test::writeSpectrumAcquisition(temp.path(), acq);
    const OvsReader reader(temp.path(), false);
    EXPECT_TRUE(reader.getMzTrafo(1, true));
    EXPECT_FALSE(reader.getMzTrafo(2, true));
    EXPECT_EQ(tracedErrorText<std::runtime_error>([&] { reader.getMzTrafo(3, true); }),
              "Frame 3 does not exists or is missing MzCalibration/Polarity");
}

TEST(ReaderCalibration, FrameAcquisitionWithoutMobilityTableDoesNotOpen) {
    const qorv::test::TempFolder temp;
    qorv::test::FrameAcquisition acq = compensatedFrame();
    // The mobility calibration is needed at opening, so its absence surfaces in the constructor
    // and not at a later getMobTrafo.
    acq.calibrations.writeRavoTable = false;
    qorv::test::writeFrameAcquisition(temp.path(), acq);
    EXPECT_EQ(tracedErrorText<std::runtime_error>([&] { OvdReader(temp.path(), false); }),
              "Too few columns in table RavoCalibration");
}

}  // namespace
