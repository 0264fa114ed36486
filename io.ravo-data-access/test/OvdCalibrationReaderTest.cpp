/*
 * Each test writes a small acquisition folder, opens its SQLite database and asks an
 * OvdCalibrationReaderImpl for calibrations, then compares the result with a TofReference
 * computation, a literal value or the exact text of an exception. The fixture's write() has to
 * come first, because it opens the connection that database() and db() hand out. The row and frame
 * builders supply values that are valid together, and a test changes just the fields it is about.
 * Outcomes fall into three groups that the tests keep apart: a calibration, an empty result for a
 * row that is not there, and an exception.
 */
#include "ovd-calibration-reader/OvdCalibrationReaderImpl.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qorv/calibration/IMeasurementModeInfo.hpp"
#include "qorv/calibration/TemperatureCompensationInfo.hpp"
#include "qorv/io/calibration/CorruptDataError.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/ErrorKinds.hpp"
#include "qorv/test/TempFolder.hpp"
#include "qorv/test/TofReference.hpp"

namespace qorv::io::ravo_calibration {
namespace {

using qorv::io::calibration::CorruptDataError;
using qorv::test::TestFrame;
using qorv::test::TestMzCalibration;
using qorv::test::TestRavoCalibration;
using qorv::test::TofReference;
using qorv::test::tracedErrorText;

// Frames carry no peaks, as only their calibration columns matter here. The default temperatures
// of 25.0 differ from the 25.5 and 30.0 of tof1Row, so frame and row values cannot be confused.
TestFrame frame(std::int64_t id, char polarity = '+', std::int64_t mzCalibration = 1,
                double t1 = 25.0, double t2 = 25.0) {
    TestFrame f;
    f.id = id;
    f.scans = {{}};
    f.polarity = polarity;
    f.calibration.mzCalibration = mzCalibration;
    f.calibration.t1 = t1;
    f.calibration.t2 = t2;
    return f;
}

// The base of the other row builders. The model type stays at the writer's default and the last
// two coefficients are zero; tof2Row fills in those two and keeps the same model type.
TestMzCalibration tof1Row(std::int64_t id = 1) {
    TestMzCalibration row;
    row.id = id;
    row.t1 = 25.5;
    row.t2 = 30.0;
    row.coefficients = {313.5, 157000.0, 0.01, 0.0, 0.0};
    return row;
}
TestMzCalibration tof2Row(std::int64_t id) {
    TestMzCalibration row = tof1Row(id);
    row.coefficients = {313.5, 157000.0, 0.01, 2e-6, 0.004};
    return row;
}
// The 3 in the coefficients counts the polynomial terms after it (0.002, 1e-6, -2e-10), so that
// number and the length of the list must change together.
TestMzCalibration qpxRow(std::int64_t id) {
    TestMzCalibration row = tof1Row(id);
    row.modelType = 2;
    // TOF1 base, then c0, c2, minMass, maxMass, the count and the polynomial's coefficients.
    row.coefficients = {313.5, 157000.0, 0.01, 0.0, 0.0, 50.0, 3000.0, 3, 0.002, 1e-6, -2e-10};
    return row;
}

// An acquisition folder written by the test, its database opened as the reader opens it.
class CalibrationReaderTest : public ::testing::Test {
  protected:
    // The overload chosen by the acquisition type also fixes the database name: analysis.ovd for
    // frames, analysis.ovs for spectra. Writing has to precede opening, since a read-only open
    // does not create the file.
    void write(const qorv::test::FrameAcquisition& acq) {
        qorv::test::writeFrameAcquisition(folder_.path(), acq);
        open("analysis.ovd");
    }
    void write(const qorv::test::SpectrumAcquisition& acq) {
        qorv::test::writeSpectrumAcquisition(folder_.path(), acq);
        open("analysis.ovs");
    }
    // Valid only after write(), as db_ is null until then. Tests use this reference to close and
    // reopen the very connection object that a reader was given through database().
    CppSQLite3DB& db() { return *db_; }
    std::shared_ptr<CppSQLite3DB> database() const { return db_; }

  private:
    void open(const char* name) {
        db_ = std::make_shared<CppSQLite3DB>();
        db_->open((folder_.path() / name).string(), CppSQLite3DB::OpenMode::ReadOnly);
    }
    // Declared before db_ and therefore destroyed after it, so the fixture lets go of its
    // connection before the folder object goes away.
    qorv::test::TempFolder folder_;
    std::shared_ptr<CppSQLite3DB> db_;
};

// All four lie inside the mass range of 50 to 3000 that qpxRow sets.
const double kMasses[] = {120.0, 455.5, 1000.0, 1650.25};

// Checks both directions against the same reference index, so an error in MassToDIndex cannot hide
// or cause one in DIndexToMass. The failure text is `what` followed directly by the mass, hence
// the trailing space or comma phrase in the callers' strings.
void expectMasses(const qorv::calibration::ICalibrationTransformator& trafo,
                  const TofReference& reference, const std::string& what) {
    for (const double mass : kMasses) {
        const long double index = reference.index(mass);
        EXPECT_NEAR(trafo.MassToDIndex(mass), static_cast<double>(index), 1e-6) << what << mass;
        // The tolerance has a fixed and a relative part: at mass 1000 it is 2e-5 + 1e-6 = 2.1e-5.
        EXPECT_NEAR(trafo.DIndexToMass(static_cast<double>(index)), mass, 2e-5 + 1e-9 * mass)
            << what << mass;
    }
}

// Covers six rows, three kinds of coefficients with and without correction factors, each read once
// compensated and once not.
TEST_F(CalibrationReaderTest, MzCalibrationOfEachModelCompensatedForTheFrameTemperatures) {
    qorv::test::FrameAcquisition acq;
    TestMzCalibration rows[] = {tof1Row(1), tof2Row(2), qpxRow(3),
                                tof1Row(4), tof2Row(5), qpxRow(6)};
    // Rows 4 to 6 carry correction factors, rows 1 to 3 none.
    for (int i = 3; i < 6; ++i) {
        // The factors matter because frame and row temperatures differ: 31.0 - 25.5 = 5.5 for the
        // first and 22.5 - 30.0 = -7.5 for the second.
        rows[i].dC1 = 40.0;
        rows[i].dC2 = -25.0;
    }
    acq.calibrations.mz.assign(std::begin(rows), std::end(rows));
    // Frame n uses row n, which is why row.id can be passed below where getMzTrafo expects a frame
    // id.
    for (std::int64_t id = 1; id <= 6; ++id) {
        acq.frames.push_back(frame(id, '+', id, 31.0, 22.5));
    }
    write(acq);
    const OvdCalibrationReaderImpl reader(database(), true);
    for (const TestMzCalibration& row : rows) {
        const std::string what = "row " + std::to_string(row.id) + ", mass ";
        const auto compensated = reader.getMzTrafo(row.id, true);
        ASSERT_TRUE(compensated) << what;
        const TofReference reference(row, 31.0, 22.5);
        // Guards the test itself: without factors the reference must apply exactly no correction,
        // and with them it must apply one, or the compensated comparison would prove nothing for
        // rows 4 to 6.
        if (row.dC1 == 0.0) {
            EXPECT_EQ(reference.k(), 1.0L);
        } else {
            EXPECT_NE(reference.k(), 1.0L);
        }
        expectMasses(*compensated, reference, what);
        // Uncompensated, the row's masses at its own temperatures.
        const auto plain = reader.getMzTrafo(row.id, false);
        ASSERT_TRUE(plain);
        expectMasses(*plain, TofReference(row, row.t1, row.t2), what);
    }
}

// The flag decides which temperatures a calibration reports: the frame's 28.0 and 21.0 when
// compensated, the row's 25.5 and 30.0 when not. Measurement-mode data comes with the
// uncompensated one.
TEST_F(CalibrationReaderTest, TemperatureDataOfCompensatedAndUncompensatedCalibrations) {
    qorv::test::FrameAcquisition acq;
    TestMzCalibration withFactors = tof1Row(2);
    withFactors.dC1 = 12.0;
    withFactors.dC2 = 3.0;
    acq.calibrations.mz = {tof1Row(1), withFactors};
    acq.frames = {frame(1, '-', 1, 28.0, 21.0), frame(2, '+', 2, 28.0, 21.0)};
    write(acq);
    const OvdCalibrationReaderImpl reader(database(), true);

    // Without correction factors the frame's temperatures are only recorded.
    auto info = qorv::calibration::getTemperatureCompensationInfo(*reader.getMzTrafo(1, true));
    EXPECT_EQ(info.temperatures, (std::vector<double>{28.0, 21.0}));
    EXPECT_EQ(info.correctionFactors, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(info.mode, 3);
    EXPECT_FALSE(reader.getMzTrafo(1, true)->GetMeasurementModeInfo());

    // Uncompensated: the row's temperature data and the frame's polarity.
    const auto plain = reader.getMzTrafo(1, false);
    info = qorv::calibration::getTemperatureCompensationInfo(*plain);
    EXPECT_EQ(info.temperatures, (std::vector<double>{25.5, 30.0}));
    EXPECT_EQ(info.mode, 3);
    const auto mode = plain->GetMeasurementModeInfo();
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->GetAcquisitionMode(), 2);
    // Negative polarity is reported as 1 and positive as 0; frame 1 is negative, frame 2, checked
    // below, positive.
    EXPECT_EQ(mode->GetPolarity(), 1);
    EXPECT_EQ(mode->GetScanMode(), 0);
    EXPECT_EQ(mode->GetMSMSLevel(), 0);
    EXPECT_EQ(reader.getMzTrafo(2, false)->GetMeasurementModeInfo()->GetPolarity(), 0);
    // The correction factors are still reported when they are not applied, so a caller can read
    // them from an uncompensated calibration.
    EXPECT_EQ(qorv::calibration::getTemperatureCompensationInfo(*reader.getMzTrafo(2, false))
                  .correctionFactors,
              (std::vector<double>{12.0, 3.0}));
}

TEST_F(CalibrationReaderTest, NullFrameTemperaturesReadAsZero) {
    qorv::test::FrameAcquisition acq;
    TestMzCalibration row = tof1Row(1);
    // Needed for the test to mean anything: with factors of zero, the masses would be the same
    // whatever temperature was read.
    row.dC1 = 5.0;
    acq.calibrations.mz = {row};
    // The writer stores NaN as NULL, which is how a test puts a missing number into the database.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    acq.frames = {frame(1, '+', 1, nan, nan)};
    write(acq);
    const OvdCalibrationReaderImpl reader(database(), true);
    expectMasses(*reader.getMzTrafo(1, true), TofReference(row, 0.0, 0.0), "NULL T1, T2: ");
}

// Frames 1 and 8 have no calibration row, frames 5 to 7 a bad polarity, frames 3 and 4 an unknown
// model. Frame 2 is the valid one that shows the others fail for their own reason.
TEST_F(CalibrationReaderTest, FrameRowsThatGiveNoCalibration) {
    qorv::test::FrameAcquisition acq;
    TestMzCalibration unknown = tof1Row(3);
    unknown.modelType = 3;
    TestMzCalibration beyondInt = tof1Row(4);
    beyondInt.modelType = 4294967297;  // 1 when cut to 32 bits
    acq.calibrations.mz = {tof1Row(1), unknown, beyondInt};
    acq.frames = {frame(1, '+', 7), frame(2), frame(3, '+', 3), frame(4, '+', 4)};
    // Row 7 does not exist either. If the row were looked up first, this frame would give an empty
    // result instead of the polarity error expected below.
    TestFrame nullPolarity = frame(5, '+', 7);
    nullPolarity.calibration.nullPolarity = true;
    // Frames 6 and 7 point to the valid row 1, so the polarity text is all that is wrong with
    // them: it must be exactly one character, neither none nor two.
    TestFrame emptyPolarity = frame(6);
    emptyPolarity.calibration.polarityText = "";
    TestFrame doublePolarity = frame(7);
    doublePolarity.calibration.polarityText = "++";
    TestFrame nullCalibration = frame(8);
    nullCalibration.calibration.mzCalibration = std::nullopt;
    acq.frames.insert(acq.frames.end(),
                      {nullPolarity, emptyPolarity, doublePolarity, nullCalibration});
    write(acq);
    const OvdCalibrationReaderImpl reader(database(), true);

    // A missing row (also NULL, read as row 0) is no error.
    for (const bool compensate : {true, false}) {
        // Frame 1 names row 7, which was not written, and frame 8 holds NULL. Both give an empty
        // result whichever way the flag is set.
        EXPECT_FALSE(reader.getMzTrafo(1, compensate));
        EXPECT_FALSE(reader.getMzTrafo(8, compensate));
        EXPECT_TRUE(reader.getMzTrafo(2, compensate));
    }
    // The polarity is tested before the row is looked for.
    for (const std::int64_t id : {5, 6, 7}) {
        EXPECT_EQ(tracedErrorText<std::runtime_error>([&] { reader.getMzTrafo(id, true); }),
                  "Polarity has wrong format in OVD.");
    }
    // A frame that is not there throws, unlike a calibration row that is not there. A negative id
    // takes the same path.
    EXPECT_EQ(tracedErrorText<std::runtime_error>([&] { reader.getMzTrafo(99, true); }),
              "Frame 99 does not exists or is missing MzCalibration/Polarity");
    EXPECT_EQ(tracedErrorText<std::runtime_error>([&] { reader.getMzTrafo(-4, false); }),
              "Frame -4 does not exists or is missing MzCalibration/Polarity");
    EXPECT_EQ(tracedErrorText<CorruptDataError>([&] { reader.getMzTrafo(3, true); }),
              "Unknown m/z calibration model 3");
    // The full 64-bit number in the message shows that the model type was not narrowed: cut to 32
    // bits it would be 1 and no longer count as unknown.
    EXPECT_EQ(tracedErrorText<CorruptDataError>([&] { reader.getMzTrafo(4, true); }),
              "Unknown m/z calibration model 4294967297");
}

// The reader is built without complaint; the time base is checked when a calibration is requested
// from the row.
TEST_F(CalibrationReaderTest, NullTimeBaseIsCorruptData) {
    qorv::test::FrameAcquisition acq;
    TestMzCalibration row = tof1Row(1);
    row.timebase = std::numeric_limits<double>::quiet_NaN();  // stored as NULL
    acq.calibrations.mz = {row};
    acq.frames = {frame(1)};
    write(acq);
    const OvdCalibrationReaderImpl reader(database(), true);
    EXPECT_EQ(tracedErrorText<CorruptDataError>([&] { reader.getMzTrafo(1, true); }),
              "Digitizer time base is 0 or not finite.");
}

// A polarity has a reference only if its frames agree on one calibration row. The argument false
// asks for positive frames, true for negative ones.
TEST_F(CalibrationReaderTest, ReferenceCalibrationIsTheFirstFrameOfThePolarity) {
    qorv::test::FrameAcquisition acq;
    TestMzCalibration other = tof1Row(2);
    // Row 1 has 313.5 here, so the masses reveal which of the two rows was used.
    other.coefficients[0] = 400.0;
    acq.calibrations.mz = {tof1Row(1), other};
    // Positive frames share row 2; negative ones differ. Frames.Id is the table's row id, so the
    // first frame by ROWID is the one with the smallest id.
    acq.frames = {frame(9, '+', 2, 40.0, 40.0), frame(4, '+', 2), frame(5, '-', 1),
                  frame(6, '-', 2)};
    write(acq);
    const OvdCalibrationReaderImpl reader(database(), true);
    const auto reference = reader.getReferenceMzTrafo(false);
    ASSERT_TRUE(reference);
    // Uncompensated (frame 9's temperatures do not matter) and with measurement-mode data.
    expectMasses(*reference, TofReference(other, other.t1, other.t2), "reference ");
    EXPECT_EQ(reference->GetMeasurementModeInfo()->GetPolarity(), 0);
    // Negative frames 5 and 6 name rows 1 and 2, so neither can stand for the polarity.
    EXPECT_EQ(tracedErrorText<std::runtime_error>([&] { reader.getReferenceMzTrafo(true); }),
              "Multiple m/z calibrations available for specified polarity, no reference "
              "calibrator available.");
    // The result is a frame id, not a row id: 4 rather than 2, and not 9 although that frame was
    // listed first.
    EXPECT_EQ(readRefMzTrafoId(db(), false), 4);
}

// The two ways to ask differ when no frame matches: the reader throws, while readRefMzTrafoId
// returns an empty value.
TEST_F(CalibrationReaderTest, NoReferenceCalibrationWithoutFramesOfThePolarity) {
    qorv::test::FrameAcquisition acq;
    acq.frames = {frame(1)};
    write(acq);
    const OvdCalibrationReaderImpl reader(database(), true);
    EXPECT_EQ(tracedErrorText<std::runtime_error>([&] { reader.getReferenceMzTrafo(true); }),
              "No m/z calibration available for specified polarity.");
    EXPECT_FALSE(readRefMzTrafoId(db(), true));
}

// Frame n refers to mobility row n, with rows 1 to 3 written, so each frame stands for one
// outcome: valid, unknown model, bad ramp, missing row and NULL.
TEST_F(CalibrationReaderTest, MobilityCalibrationOfAFrame) {
    qorv::test::FrameAcquisition acq;
    TestRavoCalibration linear;  // the writer's default ramp
    TestRavoCalibration wrongModel;
    wrongModel.id = 2;
    wrongModel.modelType = 1;
    TestRavoCalibration badRamp;
    badRamp.id = 3;
    badRamp.values[3] = 300.0;  // vend above vstart on a positive ramp
    acq.calibrations.ravo = {linear, wrongModel, badRamp};
    for (std::int64_t id = 1; id <= 5; ++id) {
        acq.frames.push_back(frame(id));
        acq.frames.back().calibration.ravoCalibration = id;
    }
    // Must follow the loop, as back() is then frame 5, whose reference to row 5 becomes NULL.
    acq.frames.back().calibration.ravoCalibration = std::nullopt;
    write(acq);
    const OvdCalibrationReaderImpl reader(database(), true);

    const auto mobility = reader.getMobTrafo(1);
    ASSERT_TRUE(mobility);
    EXPECT_EQ(mobility->getModelType(), 2);
    // ndelay 1, ncycles 917, vstart 213, vend 75, transit time 33: scan 34 is at 213 V.
    EXPECT_DOUBLE_EQ(mobility->scanNumToVoltage(34.0), 213.0);
    // Uses the 213 V of scan 34: 135 / 213 is about 0.6338, adding 0.009 gives 0.6428, and the
    // inverse is about 1.5557.
    EXPECT_DOUBLE_EQ(mobility->scanNumToOneOverK0(34.0), 1.0 / (0.009 + 135.0 / 213.0));

    EXPECT_EQ(tracedErrorText<CorruptDataError>([&] { reader.getMobTrafo(2); }),
              "Unknown RAVO calibration model 1");
    // The ramp error arrives as std::invalid_argument, not as the CorruptDataError of an unknown
    // model, so a caller has to expect both types.
    EXPECT_EQ(tracedErrorText<std::invalid_argument>([&] { reader.getMobTrafo(3); }),
              "Ramp in positive mode must be decreasing.");
    EXPECT_FALSE(reader.getMobTrafo(4));  // no RavoCalibration row 4
    // NULL in frame 5 and the absent frame 99 give the same error. This differs from getMzTrafo,
    // where a NULL reference yields an empty result.
    for (const std::int64_t id : {5, 99}) {
        EXPECT_EQ(
            tracedErrorText<std::runtime_error>([&] { reader.getMobTrafo(id); }),
            "Frame [" + std::to_string(id) + "] does not exist or is missing RavoCalibration");
    }
}

// With false as second argument the reader refuses mobility requests outright, yet getMzTrafo
// still works, its id then naming a spectrum.
TEST_F(CalibrationReaderTest, SpectrumAcquisitionsHaveNoMobilityCalibration) {
    qorv::test::SpectrumAcquisition acq;
    acq.spectra.resize(1);
    acq.spectra[0].calibration.t1 = 20.0;
    write(acq);
    const OvdCalibrationReaderImpl reader(database(), false);
    EXPECT_EQ(tracedErrorText<std::runtime_error>([&] { reader.getMobTrafo(1); }),
              "Mobility calibration is not supported.");
    EXPECT_TRUE(reader.getMzTrafo(1, true));
}

TEST_F(CalibrationReaderTest, TablesAreLearntWhenTheReaderIsMade) {
    qorv::test::FrameAcquisition acq;
    acq.frames = {frame(1)};
    acq.calibrations.writeRavoTable = false;
    write(acq);
    // An absent table is reported as one with too few columns, and by the constructor, before any
    // calibration is requested.
    EXPECT_EQ(
        tracedErrorText<std::runtime_error>([&] { OvdCalibrationReaderImpl(database(), true); }),
        "Too few columns in table RavoCalibration");
    // A spectrum acquisition needs no RavoCalibration table.
    EXPECT_NO_THROW(OvdCalibrationReaderImpl(database(), false));
    // Swaps the connection to an empty in-memory database, so now MzCalibration is absent too.
    // That table is required even when the second argument is false.
    db().close();
    db().open(":memory:", CppSQLite3DB::OpenMode::ReadWriteCreate);
    EXPECT_EQ(
        tracedErrorText<std::runtime_error>([&] { OvdCalibrationReaderImpl(database(), false); }),
        "Too few columns in table MzCalibration");
}

TEST_F(CalibrationReaderTest, CalibrationInfoValuesPerPolarity) {
    qorv::test::FrameAcquisition acq;
    acq.frames = {frame(1)};
    // Each entry is polarity, key, text value and binary value; leaving both values out gives a
    // row whose value is NULL.
    acq.calibrations.info = {
        {"+", "Name", std::string("positive text"), std::nullopt},
        {"-", "Name", std::string("negative text"), std::nullopt},
        {"+", "Blob", std::nullopt, std::vector<std::uint8_t>{0, 1, 255, 0}},
        {"+", "Null", std::nullopt, std::nullopt},
        {"+", "It's", std::string("quoted"), std::nullopt},
    };
    write(acq);
    const OvdCalibrationReaderImpl reader(database(), true);
    EXPECT_EQ(reader.getCalibrationInfoString(false, "Name"), "positive text");
    EXPECT_EQ(reader.getCalibrationInfoString(true, "Name"), "negative text");
    // The zero bytes at the start and end must survive, so the length has to come from the
    // database and not from a terminator.
    EXPECT_EQ(reader.getCalibrationInfoBlob(false, "Blob"),
              (std::vector<std::uint8_t>{0, 1, 255, 0}));
    // Text read as a blob gives its 13 characters without a terminating zero.
    EXPECT_EQ(reader.getCalibrationInfoBlob(false, "Name"),
              (std::vector<std::uint8_t>{'p', 'o', 's', 'i', 't', 'i', 'v', 'e', ' ', 't', 'e', 'x',
                                         't'}));
    EXPECT_FALSE(reader.getCalibrationInfoString(false, "Null"));
    EXPECT_FALSE(reader.getCalibrationInfoBlob(false, "Null"));
    // The key Blob exists for positive polarity only, so the lookup has to match polarity and key
    // together.
    EXPECT_FALSE(reader.getCalibrationInfoString(true, "Blob"));
    EXPECT_FALSE(reader.getCalibrationInfoString(false, "Missing"));
    EXPECT_EQ(reader.getCalibrationInfoString(false, "It's"), "quoted");
    // Like the apostrophe above, quotes in a key are plain characters: this key matches no row and
    // the result is empty.
    EXPECT_FALSE(reader.getCalibrationInfoString(false, "x' OR '1'='1"));
}

TEST_F(CalibrationReaderTest, CalibrationInfoDatabaseErrorIsCorruptData) {
    qorv::test::FrameAcquisition acq;
    acq.frames = {frame(1)};
    write(acq);
    const OvdCalibrationReaderImpl reader(database(), true);
    // The reader has to exist before the swap, since its constructor would already fail on an
    // empty database. It shares this connection object and so meets the missing table on its next
    // query.
    db().close();
    db().open(":memory:", CppSQLite3DB::OpenMode::ReadWriteCreate);
    // The SQLite error is turned into CorruptDataError, with the key and the polarity sign added
    // to the text: true becomes "-".
    EXPECT_EQ(
        tracedErrorText<CorruptDataError>([&] { reader.getCalibrationInfoString(true, "Name"); }),
        "SQLite error retrieving calibration info Name / -: SQLITE_ERROR[1]: no such table: "
        "CalibrationInfo");
}

}  // namespace
}  // namespace qorv::io::ravo_calibration
