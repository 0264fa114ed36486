/*
 * Runs the SQLite calibration reader against real databases, each written into a temporary folder
 * of the test's own. A test describes its states in memory, the fixture writes them, records the
 * folder contents and opens the reader, and teardown checks that reading left the folder
 * unchanged. Returned m/z transformators are mostly judged by the masses they give at three fixed
 * indices, compared with a formula computed here. The states come in two kinds: one with a
 * calibrator per frame, the other with a reference per polarity that is adapted to frame
 * temperatures. Some tests alter the database after opening it, to tell what the reader remembers
 * from what it reads again.
 */
#include "qorv/io/calibration/CalibrationReaderSqlite.hpp"

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/IMeasurementModeInfo.hpp"
#include "qorv/calibration/TemperatureCompensationInfo.hpp"
#include "qorv/cppsqlite/CppSQLite3DB.hpp"
#include "qorv/io/calibration/CorruptDataError.hpp"
#include "qorv/test/CalibrationDatabaseWriter.hpp"
#include "qorv/test/ErrorKinds.hpp"
#include "qorv/test/ErrorText.hpp"
#include "qorv/test/FolderContents.hpp"
#include "qorv/test/LogCapture.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

namespace cal = qorv::calibration;
namespace fs = boost::filesystem;
using qorv::io::calibration::CalibrationReaderSqlite;
using qorv::io::calibration::CalibrationStateSelector;
using qorv::io::calibration::CorruptDataError;
using qorv::test::CalibrationDatabase;
using qorv::test::CalibrationRow;
using qorv::test::errorText;
using qorv::test::plainErrorText;
using qorv::test::ReferenceCalibrationRow;
using qorv::test::TestCalibrationState;
using qorv::test::tracedErrorText;
using testing::Contains;
using testing::HasSubstr;

// No test sets a time base or delay in its state, so both constants have to equal what the
// database writer stores by default; otherwise every expected mass is off.
constexpr double kTimebase = 0.2;
constexpr double kDelay = 24864.0;
constexpr double kC0 = 313.5;
// The flight values that result are 24550.5, 24797.4 and 44303.5: one from the delay alone, one
// from a fractional index and one far up the range.
const std::vector<double> kIndices = {0.0, 1234.5, 98765.0};

// The mass of a TOF1 row (C2 = 0) at a fractional index, scaled by the compensation factor
// k = 1 + sum((T_reference - T_frame) * dC) / 1e6.
double tofMass(double index, double c1, double k = 1.0) {
    // At index 0 the flight is 24864 - 313.5 = 24550.5; squared and multiplied by 157000 / 1e12,
    // that gives a mass of about 94.63.
    const double flight = index * kTimebase + kDelay - kC0;
    return flight * flight * c1 / 1e12 * k;
}

std::vector<double> massesOf(const cal::ICalibrationTransformator& transformator) {
    std::vector<double> masses;
    for (double index : kIndices) {
        masses.push_back(transformator.DIndexToMass(index));
    }
    return masses;
}

void expectTofMasses(const cal::ICalibrationTransformatorPtr& transformator, double c1,
                     double k = 1.0) {
    // A failed ASSERT leaves only this helper. It protects the dereference below, while the
    // calling test carries on with its next statement.
    ASSERT_TRUE(transformator);
    const auto masses = massesOf(*transformator);
    for (std::size_t i = 0; i < kIndices.size(); ++i) {
        const double expected = tofMass(kIndices[i], c1, k);
        // The tolerance is relative. Frame calibrators whose c1 differs by 1 in 150000 give masses
        // about 7e-6 apart, far more than 1e-12, so a calibration taken from the wrong frame can't
        // pass.
        EXPECT_NEAR(masses[i], expected, expected * 1e-12) << "index " << kIndices[i];
    }
}

// Builds a row of model 1. The reference temperatures 25 and 27 differ, so exchanging the two
// shows up in the results, and with the default factors of 0 there is nothing to correct.
ReferenceCalibrationRow tofReference(std::int64_t id, double c1, double dC1 = 0.0,
                                     double dC2 = 0.0) {
    ReferenceCalibrationRow row;
    row.id = id;
    row.modelType = 1;
    row.t1 = 25.0;
    row.t2 = 27.0;
    row.dC1 = dC1;
    row.dC2 = dC2;
    row.coefficients = qorv::test::tofCoefficients(kC0, c1);
    return row;
}

CalibrationRow row(std::int64_t id, std::int64_t modelType,
                   std::vector<std::optional<double>> coefficients) {
    return CalibrationRow{id, modelType, std::move(coefficients)};
}

// The values stand in the column order that the model builders read. The third Travine value is 0,
// which selects the linear variant.
const std::vector<std::optional<double>> kTravine = {2.0, 0.5, 0.0, 10.0, 4.0};
// The first value is the calibration mode and the fourth the raw mode. In the longer FTMS1356 list
// below, the extra functional value moves the raw mode to fifth place.
const std::vector<std::optional<double>> kFtms04 = {4, 1.25, 200000.0, 0, 1000.0, 500000.0, 65536};
const std::vector<std::optional<double>> kFtms1356 = {5, 0.001,  1.25,     200000.0,
                                                      0, 1000.0, 400000.0, 32768};

// A state without frame calibrators: TOF references per polarity (c1 157000 positive, 158000
// negative) and mobility rows for frames 1 and 2.
TestCalibrationState referenceState() {
    TestCalibrationState state;
    state.id = 4;
    state.key = "reference-state";
    state.positiveReferenceId = 10;
    state.negativeReferenceId = 11;
    state.referenceCalibrations = {tofReference(10, 157000.0), tofReference(11, 158000.0)};
    state.mobilityCalibrations = {row(1, 2, qorv::test::mobilityCoefficients(100.0)),
                                  row(2, 2, qorv::test::mobilityCoefficients(120.0))};
    state.mobilityMappings = {{1, 1}, {2, 2}};
    return state;
}

// A state with frame calibrators: frame n (1 to 3) has a TOF row with c1 = 150000 + n.
TestCalibrationState frameState() {
    TestCalibrationState state;
    state.id = 6;
    state.key = "frame-state";
    state.hasFrameCalibrators = true;
    state.positiveReferenceId = 10;
    state.referenceCalibrations = {tofReference(10, 157000.0)};
    for (std::int64_t frame = 1; frame <= 3; ++frame) {
        state.frameCalibrations.push_back(
            row(20 + frame, 1, qorv::test::tofCoefficients(kC0, 150000.0 + double(frame))));
        // Row ids are 21 to 23 for frames 1 to 3. A reader that used the frame number as a row id,
        // without the mapping, would find no row.
        state.frameMappings.emplace_back(frame, 20 + frame);
    }
    return state;
}

// Writes the database, opens the reader over it; the folder must be unchanged at the end.
class CalibrationReaderSqliteTest : public testing::Test {
  protected:
    // Runs after every test of the fixture, so each test that writes a database also checks that
    // the reader adds, removes and alters no file.
    void TearDown() override {
        // The reader goes first, so that whatever it holds open in the folder is released before
        // the contents are compared.
        reader_.reset();
        // The record is empty when a test never called write(), as in the one that creates and
        // removes files itself; there is nothing to compare then.
        if (!written_.empty()) {
            EXPECT_EQ(qorv::test::folderContents(folder_.path()), written_);
        }
    }

    void write(const CalibrationDatabase& database) {
        qorv::test::writeCalibrationDatabase(folder_.path(), database);
        // Taken before a reader exists, so anything the reader leaves behind counts as a
        // difference.
        written_ = qorv::test::folderContents(folder_.path());
    }
    // Shortcut for tests that vary only the states; the rest of the database keeps the defaults of
    // CalibrationDatabase.
    void write(std::vector<TestCalibrationState> states) {
        CalibrationDatabase database;
        database.states = std::move(states);
        write(database);
    }

    // The reference stays valid only until the next open(), which replaces the reader, or until
    // teardown. Tests that open several readers therefore use each result at once.
    const CalibrationReaderSqlite& open(
        CalibrationStateSelector selector = CalibrationStateSelector(std::nullopt, true,
                                                                     std::nullopt, true)) {
        // The new reader is complete before the assignment destroys the previous one, so for a
        // moment both are open on the same folder.
        reader_ = std::make_unique<CalibrationReaderSqlite>(folder_.path(), selector);
        return *reader_;
    }

    // Changes the database behind the reader's back (for what the reader must not read again).
    void change(const std::string& sql) {
        // A second connection, separate from the reader's own, which stays open meanwhile.
        CppSQLite3DB db;
        db.open(qorv::test::calibrationDatabasePath(folder_.path()).string(),
                CppSQLite3DB::OpenMode::ReadWriteCreate);
        db.execUpdate(sql);
        db.close();
        // The record is renewed after the close, because teardown would otherwise blame the reader
        // for this deliberate change.
        written_ = qorv::test::folderContents(folder_.path());
    }

    // Declared first and so destroyed last: the folder outlives the reader that works in it.
    qorv::test::TempFolder folder_;
    std::map<std::string, std::string> written_;
    std::unique_ptr<CalibrationReaderSqlite> reader_;
};

struct RefusalCase {
    const char* name;
    // Applied to a database that holds just the reference state, before it is written, so each
    // case differs from a readable database only by what this function does.
    std::function<void(CalibrationDatabase&)> change;
    std::string error;
    // The line the reader logs for it, if any.
    std::string logged;
    // Located with a stack trace (errors of the queries, the selector, the table readers and the
    // schema version), else plain.
    bool traced;
};

class RefusalTest : public CalibrationReaderSqliteTest,
                    public testing::WithParamInterface<RefusalCase> {};

// The same refusal is checked through both entrances: create() returns null and may log the
// reason, while the constructor throws it.
TEST_P(RefusalTest, CreateGivesNoReaderAndTheConstructorSaysWhy) {
    const RefusalCase& c = GetParam();
    CalibrationDatabase database;
    database.states = {referenceState()};
    c.change(database);
    write(database);
    // Started only after the database has been written, so the captured lines come from the
    // attempts to open it.
    qorv::test::LogCapture capture;
    const CalibrationStateSelector selector(std::nullopt, true, std::nullopt, true);
    EXPECT_EQ(CalibrationReaderSqlite::create(folder_.path(), selector), nullptr);
    if (!c.logged.empty()) {
        EXPECT_THAT(capture.lines(),
                    Contains(HasSubstr("io.calibration.CalibrationReaderSqliteImpl: " + c.logged)));
    }
    // Creates a temporary and discards it; only the exception matters. Wrapping it in a lambda
    // lets either helper run it, depending on whether the case expects a stack trace.
    const auto construct = [&] { CalibrationReaderSqlite(folder_.path(), selector); };
    EXPECT_EQ(c.traced ? tracedErrorText(construct) : plainErrorText(construct), c.error);
}

// The last function turns each case's name into the test's name, so names must be unique and made
// of characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Reader, RefusalTest,
    testing::Values(
        RefusalCase{"WrongSchemaType",
                    [](CalibrationDatabase& db) { db.globalMetadata["SchemaType"] = "OTHER"; },
                    "Schema type 'OTHER' not supported", "Schema type 'OTHER' not supported",
                    false},
        RefusalCase{"MissingSchemaType",
                    [](CalibrationDatabase& db) { db.globalMetadata.erase("SchemaType"); },
                    "Query result unexpectedly empty: SELECT Value FROM GlobalMetadata WHERE "
                    "Key='SchemaType'",
                    "", true},
        RefusalCase{"SchemaMajorTwo",
                    [](CalibrationDatabase& db) {
                        // Both parts are changed because the message quotes them together, as 2.5.
                        db.globalMetadata["SchemaVersionMajor"] = "2";
                        db.globalMetadata["SchemaVersionMinor"] = "5";
                    },
                    "calibration schema version 2.5 not supported.", "", true},
        RefusalCase{"NoState", [](CalibrationDatabase& db) { db.states.clear(); },
                    "No matching calibration state found, reason Found no latest calibration "
                    "state",
                    "No matching calibration state found, reason Found no latest calibration "
                    "state",
                    false},
        RefusalCase{"NoRavoCalibrationTable",
                    [](CalibrationDatabase& db) { db.omittedTables.insert("RavoCalibration"); },
                    "Too few columns in table RavoCalibration", "", true},
        RefusalCase{"NoCoefficientColumns",
                    [](CalibrationDatabase& db) {
                        // Without coefficient columns the rows of the reference state would have
                        // nowhere to put their values, so they are removed too. The reader must
                        // then object to the table's shape, not to a missing row.
                        db.coefficientColumns = 0;
                        db.states.front().referenceCalibrations.clear();
                        db.states.front().mobilityCalibrations.clear();
                    },
                    "Too few columns in table RefMzCalibration", "", true}),
    [](const testing::TestParamInfo<RefusalCase>& param) { return param.param.name; });

// Goes through the ways a path can fail to lead to a database: no file, no folder, a directory
// under the database's name, and a plain file given as the folder.
TEST_F(CalibrationReaderSqliteTest, FoldersWithoutDatabaseAreRefused) {
    const CalibrationStateSelector selector;
    qorv::test::LogCapture capture;
    const fs::path file = qorv::test::calibrationDatabasePath(folder_.path());
    EXPECT_EQ(CalibrationReaderSqlite::create(folder_.path(), selector), nullptr);
    EXPECT_THAT(capture.lines(), Contains(HasSubstr("[INFO ] io.calibration."
                                                    "CalibrationReaderSqliteImpl: " +
                                                    file.string() + " doesn't exist")));
    EXPECT_EQ(plainErrorText([&] { CalibrationReaderSqlite(folder_.path(), selector); }),
              file.string() + " doesn't exist");
    EXPECT_EQ(
        plainErrorText([&] { CalibrationReaderSqlite(folder_.path() / "missing", selector); }),
        "Specified analysis directory does not exist");
    // A folder in the database's place is no database.
    fs::create_directory(file);
    EXPECT_EQ(CalibrationReaderSqlite::create(folder_.path(), selector), nullptr);
    fs::remove(file);
    // The directory had to be removed first, as the same path now becomes a plain file, which is
    // then passed as the analysis folder itself.
    std::ofstream(file.string()) << "not a folder";
    EXPECT_EQ(plainErrorText([&] { CalibrationReaderSqlite(file, selector); }),
              "Specified path is not a directory");
    // The refused attempt on this path must not have created the folder.
    EXPECT_FALSE(fs::exists(folder_.path() / "missing"));
}

TEST_F(CalibrationReaderSqliteTest, ChosenStateAndItsFlag) {
    write({frameState(), referenceState()});
    {
        qorv::test::LogCapture capture;
        EXPECT_EQ(open().getUUID(), "frame-state");
        // Boost.Filesystem puts quotes around a path when streaming it, so the expected text is
        // produced the same way instead of with string().
        std::ostringstream quoted;
        quoted << folder_.path();
        EXPECT_THAT(capture.lines(),
                    Contains(HasSubstr("[DEBUG] io.calibration.CalibrationReaderSqliteImpl: Using "
                                       "calibration state frame-state for analysis " +
                                       quoted.str())));
    }
    EXPECT_TRUE(open().hasFrameCalibrators());
    // With both states in one database, the default selector picks frame-state, so asking by key
    // for the other one proves that the key decides.
    const CalibrationStateSelector byKey(std::string("reference-state"), true, std::nullopt, false);
    EXPECT_EQ(open(byKey).getUUID(), "reference-state");
    EXPECT_FALSE(open(byKey).hasFrameCalibrators());
}

TEST_F(CalibrationReaderSqliteTest, FramesGetTheirOwnCalibrations) {
    write({frameState()});
    const auto& reader = open();
    // Frame 1 comes again at the end, to show that requests for other frames in between don't
    // change its result.
    for (std::int64_t frame : {1, 2, 3, 1}) {
        expectTofMasses(reader.getMzTrafo(frame), 150000.0 + double(frame));
        const auto plain = reader.getMzTrafoWithTemperatures(frame, false, 30.0, 40.0, false);
        expectTofMasses(plain, 150000.0 + double(frame));
        EXPECT_TRUE(cal::getTemperatureCompensationInfo(*plain).temperatures.empty());
        // With compensate: the frame's temperatures recorded, nothing corrected.
        const auto recorded = reader.getMzTrafoWithTemperatures(frame, true, 30.0, 40.0, true);
        expectTofMasses(recorded, 150000.0 + double(frame));
        const auto info = cal::getTemperatureCompensationInfo(*recorded);
        EXPECT_EQ(info.temperatures, (std::vector<double>{30.0, 40.0}));
        EXPECT_TRUE(info.correctionFactors.empty());
        EXPECT_EQ(info.mode, 3);
        EXPECT_FALSE(recorded->GetMeasurementModeInfo());
    }
    // The temperature variant must report an unknown frame just like the plain one, even for a
    // negative number.
    EXPECT_EQ(tracedErrorText([&] { reader.getMzTrafo(7); }), "No m/z trafo for id [7] available");
    EXPECT_EQ(tracedErrorText([&] { reader.getMzTrafoWithTemperatures(-7, false, 0, 0, true); }),
              "No m/z trafo for id [-7] available");
}

// Separates two failures: a mapping to a row that doesn't exist, reported under the frame's number
// 4 and not the row's 99, and a row with an unknown model, which counts as corrupt data.
TEST_F(CalibrationReaderSqliteTest, FrameCalibrationFailures) {
    TestCalibrationState state = frameState();
    state.frameMappings.emplace_back(4, 99);  // no such row
    state.frameCalibrations.push_back(row(25, 7, qorv::test::tofCoefficients()));
    state.frameMappings.emplace_back(5, 25);
    write({state});
    const auto& reader = open();
    EXPECT_EQ(tracedErrorText([&] { reader.getMzTrafo(4); }), "No m/z trafo for id [4] available");
    EXPECT_EQ(tracedErrorText<CorruptDataError>([&] { reader.getMzTrafo(5); }),
              "Unknown m / z calibration model 7");
    // The failures leave the reader as it was.
    expectTofMasses(reader.getMzTrafo(2), 150002.0);
}

// The reader opens without digitizer constants and only logs their absence. The error comes later
// and only for models 1 and 2, whose builders need a time base; models 3 to 5 load normally.
TEST_F(CalibrationReaderSqliteTest, TimeOfFlightRowsNeedDigitizerConstants) {
    TestCalibrationState state = frameState();
    state.digitizer.reset();
    state.frameCalibrations = {row(21, 1, qorv::test::tofCoefficients()),
                               row(22, 2, qorv::test::tofCoefficients()), row(23, 3, kTravine),
                               row(24, 4, kFtms04), row(25, 5, kFtms1356)};
    state.frameMappings = {{1, 21}, {2, 22}, {3, 23}, {4, 24}, {5, 25}};
    write({state});
    qorv::test::LogCapture capture;
    const auto& reader = open();
    EXPECT_THAT(capture.lines(),
                Contains(HasSubstr("[INFO ] io.calibration.CalibrationReaderSqliteImpl: No "
                                   "digitizer constants in calibration state frame-state")));
    EXPECT_EQ(tracedErrorText([&] { reader.getMzTrafo(1); }),
              "Missing digitizer constants, unable to load tof m/z transformators");
    EXPECT_EQ(tracedErrorText([&] { reader.getMzTrafo(2); }),
              "Missing digitizer constants, unable to load tof qpx m/z transformators");
    // The compensate flag is set, yet no temperatures are recorded for these three models, unlike
    // for the TOF rows of the frame test.
    for (std::int64_t frame : {3, 4, 5}) {
        const auto transformator = reader.getMzTrafoWithTemperatures(frame, false, 1, 2, true);
        ASSERT_TRUE(transformator);
        EXPECT_TRUE(cal::getTemperatureCompensationInfo(*transformator).temperatures.empty());
    }
    EXPECT_EQ(
        tracedErrorText([&] { reader.getMzTrafoWithTemperatures(1, false, 30.0, 40.0, true); }),
        "Missing digitizer constants, unable to load tof m/z transformators");
    // The positive reference is a TOF row too, so it fails for the same reason as the frames.
    EXPECT_EQ(tracedErrorText([&] { reader.getRefMzTrafo(false); }),
              "Missing digitizer constants, unable to load tof m/z transformators");
}

TEST_F(CalibrationReaderSqliteTest, ReferenceCalibrationsPerPolarity) {
    write({referenceState()});
    const auto& reader = open();
    EXPECT_EQ(tracedErrorText([&] { reader.getMzTrafo(1); }), "No frame m/z trafos available");
    // Nothing has been compensated yet, so the info has to show the reference's own temperatures,
    // 25 and 27, with both correction factors at 0.
    for (bool negative : {false, true}) {
        const auto reference = reader.getRefMzTrafo(negative);
        expectTofMasses(reference, negative ? 158000.0 : 157000.0);
        const auto mode = reference->GetMeasurementModeInfo();
        ASSERT_TRUE(mode);
        EXPECT_EQ(mode->GetAcquisitionMode(), 2);
        EXPECT_EQ(mode->GetPolarity(), negative ? 1 : 0);
        EXPECT_EQ(mode->GetScanMode(), 0);
        EXPECT_EQ(mode->GetMSMSLevel(), 0);
        const auto info = cal::getTemperatureCompensationInfo(*reference);
        EXPECT_EQ(info.temperatures, (std::vector<double>{25.0, 27.0}));
        EXPECT_EQ(info.correctionFactors, (std::vector<double>{0.0, 0.0}));
        EXPECT_EQ(info.mode, 3);
    }
}

// Each frame gets its own compensated copy of the one cached reference, which stays as it was.
TEST_F(CalibrationReaderSqliteTest, ReferenceCompensatedToEachFrame) {
    TestCalibrationState state = referenceState();
    state.referenceCalibrations = {tofReference(10, 157000.0, 1.5, -0.5),
                                   tofReference(11, 158000.0, 2.0, 1.0)};
    write({state});
    const auto& reader = open();
    // k = 1 + ((25 - T1) * dC1 + (27 - T2) * dC2) / 1e6
    const double kFirst = 1.0 + ((25.0 - 31.0) * 1.5 + (27.0 - 20.0) * -0.5) / 1e6;
    // Here 7 * 1.5 = 10.5 and -9 * -0.5 = 4.5, so k is 1.000015, on the other side of 1 from the
    // first frame.
    const double kSecond = 1.0 + ((25.0 - 18.0) * 1.5 + (27.0 - 36.0) * -0.5) / 1e6;
    expectTofMasses(reader.getMzTrafoWithTemperatures(1, false, 31.0, 20.0, false), 157000.0,
                    kFirst);
    // The compensate flag is true here and false for frame 1, yet both are corrected: with a
    // reference, the flag doesn't decide it.
    expectTofMasses(reader.getMzTrafoWithTemperatures(2, false, 18.0, 36.0, true), 157000.0,
                    kSecond);
    // Repeating the first request shows that the second frame's correction wasn't added on top of
    // the cached reference.
    expectTofMasses(reader.getMzTrafoWithTemperatures(1, false, 31.0, 20.0, false), 157000.0,
                    kFirst);
    // The negative row has its own factors: -6 * 2 + 7 * 1 = -5, so k is 0.999995.
    const double kNegative = 1.0 + ((25.0 - 31.0) * 2.0 + (27.0 - 20.0) * 1.0) / 1e6;
    expectTofMasses(reader.getMzTrafoWithTemperatures(1, true, 31.0, 20.0, false), 158000.0,
                    kNegative);
    expectTofMasses(reader.getRefMzTrafo(false), 157000.0);

    // What a caller does to the reference it was handed reaches no later frame.
    auto handedOut = reader.getRefMzTrafo(false);
    // Applied to the returned object itself, with temperatures far from 25 and 27, so a reference
    // shared with the reader would give visibly different masses afterwards.
    cal::performTemperatureCompensation(handedOut, {80.0, 90.0});
    expectTofMasses(reader.getRefMzTrafo(false), 157000.0);
    expectTofMasses(reader.getMzTrafoWithTemperatures(2, false, 18.0, 36.0, true), 157000.0,
                    kSecond);
}

// With both factors at 0 the masses stay those of the reference, but the recorded temperatures
// change from 25 and 27 to the frame's 31 and 20.
TEST_F(CalibrationReaderSqliteTest, ReferenceWithoutCorrectionFactorsOnlyRecordsTemperatures) {
    write({referenceState()});
    const auto& reader = open();
    qorv::test::LogCapture capture;
    const auto transformator = reader.getMzTrafoWithTemperatures(1, false, 31.0, 20.0, true);
    expectTofMasses(transformator, 157000.0);
    const auto info = cal::getTemperatureCompensationInfo(*transformator);
    EXPECT_EQ(info.temperatures, (std::vector<double>{31.0, 20.0}));
    EXPECT_EQ(info.mode, 3);
    EXPECT_THAT(capture.lines(),
                Contains(HasSubstr("[DEBUG] io.calibration.CalibrationReaderSqliteImpl: Not "
                                   "performing temperature compensation, as coefficients are "
                                   "0.0")));
}

TEST_F(CalibrationReaderSqliteTest, TravineReferenceIsNeverCompensated) {
    TestCalibrationState state = referenceState();
    ReferenceCalibrationRow travine;
    travine.id = 10;
    travine.modelType = 3;
    // A factor of 5 would shift the masses at any temperature other than the reference's, so the
    // equal results below show that it is ignored.
    travine.dC1 = 5.0;  // not read for Travine
    travine.coefficients = kTravine;
    state.referenceCalibrations = {travine};
    state.digitizer.reset();
    write({state});
    const auto& reader = open();
    const auto reference = massesOf(*reader.getRefMzTrafo(false));
    EXPECT_TRUE(
        cal::getTemperatureCompensationInfo(*reader.getRefMzTrafo(false)).temperatures.empty());
    for (double t : {10.0, 25.0, 60.0}) {
        // Compared exactly, without a tolerance, since the masses must come from the same unscaled
        // calculation.
        EXPECT_EQ(massesOf(*reader.getMzTrafoWithTemperatures(1, false, t, t + 3, true)),
                  reference);
    }
}

// A missing calibrator is final: the database is not asked again.
TEST_F(CalibrationReaderSqliteTest, MissingReferenceStaysMissing) {
    TestCalibrationState state = referenceState();
    state.positiveReferenceId.reset();
    write({state});
    const auto& reader = open();
    const std::string missing = "no reference calibration available for positive polarity";
    EXPECT_EQ(tracedErrorText([&] { reader.getRefMzTrafo(false); }), missing);
    EXPECT_EQ(tracedErrorText([&] { reader.getMzTrafoWithTemperatures(1, false, 25, 25, false); }),
              missing);
    // From now on the database would offer a positive reference, row 11. The unchanged error shows
    // that the reader remembers its first answer.
    change("UPDATE CalibrationState SET PositiveReferenceCalibratorId = 11");
    EXPECT_EQ(tracedErrorText([&] { reader.getRefMzTrafo(false); }), missing);
    // The memory is kept per polarity: the negative reference hasn't been requested before and
    // still loads.
    expectTofMasses(reader.getRefMzTrafo(true), 158000.0);
}

// The opposite of a missing reference: one that is present but can't be loaded must not be
// remembered as failed, so a corrected row works without opening a new reader.
TEST_F(CalibrationReaderSqliteTest, ReferenceFailuresAreRetried) {
    TestCalibrationState state = referenceState();
    state.referenceCalibrations = {tofReference(10, 157000.0), tofReference(11, 158000.0)};
    state.referenceCalibrations[0].modelType = 4;
    state.referenceCalibrations[0].coefficients = kFtms04;
    state.referenceCalibrations[1].modelType = 5;
    state.referenceCalibrations[1].coefficients = kFtms1356;
    state.negativeReferenceId = 11;
    write({state});
    const auto& reader = open();
    // Repeated calls must give the same text each time, through the plain and the temperature
    // variant alike.
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(tracedErrorText([&] { reader.getRefMzTrafo(false); }),
                  "FTMS04 as reference trafo is not supported.");
        EXPECT_EQ(
            tracedErrorText([&] { reader.getMzTrafoWithTemperatures(1, true, 25, 25, false); }),
            "FTMS1356 as reference trafo is not supported.");
    }
    // Makes row 10 a TOF row that the reader supports; the very next call has to pick it up.
    change(
        "UPDATE RefMzCalibration SET ModelType = 1, C0 = 313.5, C1 = 157000.0, C2 = 0, "
        "C3 = 0, C4 = 0 WHERE Id = 10");
    expectTofMasses(reader.getRefMzTrafo(false), 157000.0);
    change("UPDATE RefMzCalibration SET ModelType = 7 WHERE Id = 11");
    EXPECT_EQ(tracedErrorText<CorruptDataError>([&] { reader.getRefMzTrafo(true); }),
              "Unknown m / z calibration model 7");
    // Once the row is gone the message names the row id 11, whereas a frame's missing row is
    // reported under the frame number.
    change("DELETE FROM RefMzCalibration WHERE Id = 11");
    EXPECT_EQ(tracedErrorText([&] { reader.getRefMzTrafo(true); }),
              "No m/z trafo for id [11] available");
}

TEST_F(CalibrationReaderSqliteTest, FtmsReferenceFailsOnEveryCallFromEightThreads) {
    TestCalibrationState state = referenceState();
    state.referenceCalibrations[0].modelType = 4;
    state.referenceCalibrations[0].coefficients = kFtms04;
    write({state});
    const auto& reader = open();
    // One list per thread, created before any thread starts. The outer vector isn't resized
    // afterwards, so the references held by the threads stay valid and no lock is needed.
    std::vector<std::vector<std::string>> texts(8);
    std::vector<std::thread> threads;
    for (auto& own : texts) {
        threads.emplace_back([&reader, &own] {
            // Makes 200 failing calls in all, over 8 threads. Frame numbers and temperatures vary,
            // but the reference is what fails, so all the texts must be equal.
            for (int call = 0; call < 25; ++call) {
                own.push_back(tracedErrorText([&] {
                    reader.getMzTrafoWithTemperatures(call, false, 20.0 + call, 25.0, true);
                }));
            }
        });
    }
    // Joining first is what makes it correct to read the lists below without synchronisation.
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& own : texts) {
        EXPECT_EQ(own, std::vector<std::string>(25, "FTMS04 as reference trafo is not supported."));
    }
}

// Eight threads make the first requests of a fresh reader, so loading the references and
// compensating for each frame can overlap. A correction made on the shared reference would show in
// another thread's masses.
TEST_F(CalibrationReaderSqliteTest, ConcurrentFirstRequestsShareOneReference) {
    TestCalibrationState state = referenceState();
    state.referenceCalibrations = {tofReference(10, 157000.0, 1.0, 1.0),
                                   tofReference(11, 158000.0, 1.0, 1.0)};
    write({state});
    const auto& reader = open();
    std::vector<std::vector<double>> masses(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < masses.size(); ++i) {
        threads.emplace_back([&reader, &masses, i] {
            // Even threads ask for the positive and odd ones for the negative reference, so both
            // are loaded under contention.
            const bool negative = i % 2 == 1;
            masses[i] = massesOf(
                *reader.getMzTrafoWithTemperatures(1, negative, 30.0 + double(i), 27.0, false));
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < masses.size(); ++i) {
        const double c1 = i % 2 == 1 ? 158000.0 : 157000.0;
        // Both factors are 1 and the second temperature equals its reference of 27, so only the
        // first term remains: thread 3 asks for 33 degrees and gets 1 - 8e-6.
        const double k = 1.0 + (25.0 - (30.0 + double(i))) / 1e6;
        for (std::size_t j = 0; j < kIndices.size(); ++j) {
            const double expected = tofMass(kIndices[j], c1, k);
            EXPECT_NEAR(masses[i][j], expected, expected * 1e-12);
        }
    }
}

TEST_F(CalibrationReaderSqliteTest, MobilityPerFrame) {
    TestCalibrationState state = referenceState();
    state.mobilityMappings.emplace_back(3, 99);  // no such row
    // Mobility rows use a model numbering of their own: the valid ones here are model 2, while
    // model 1, which means TOF for m/z rows, is unknown.
    state.mobilityCalibrations.push_back(row(4, 1, qorv::test::mobilityCoefficients()));
    state.mobilityMappings.emplace_back(4, 4);
    write({state});
    const auto& reader = open();
    // Inside the voltage window 1/K0 = V / c1.
    const auto first = reader.getMobTrafo(1);
    const auto second = reader.getMobTrafo(2);
    ASSERT_TRUE(first && second);
    // At 150 V, coefficient 100 gives 1.5 and 120 gives 1.25, so each frame is shown to use its
    // own row.
    EXPECT_NEAR(first->voltageToOneOverK0(150.0), 1.5, 1e-12);
    EXPECT_NEAR(second->voltageToOneOverK0(150.0), 1.25, 1e-12);
    qorv::test::LogCapture capture;
    EXPECT_EQ(tracedErrorText([&] { reader.getMobTrafo(7); }),
              "Missing RavoCalibrator mapping for Frame [7]");
    EXPECT_THAT(capture.lines(),
                Contains(HasSubstr("[ERROR] io.calibration.CalibrationReaderSqliteImpl: Missing "
                                   "RavoCalibrator mapping for Frame [7]")));
    // A missing mapping is reported with the frame number, but a mapping to a missing row with the
    // row id, 99 rather than 3.
    EXPECT_EQ(tracedErrorText([&] { reader.getMobTrafo(3); }),
              "No mobility trafo for id [99] available");
    EXPECT_EQ(tracedErrorText<CorruptDataError>([&] { reader.getMobTrafo(4); }),
              "Unknown RAVO calibration model 1");
}

TEST_F(CalibrationReaderSqliteTest, CalibrationInfoOfTheStateInUse) {
    TestCalibrationState state = referenceState();
    // The 0 and the 255 show that a blob is returned by its length and byte for byte, not cut at
    // the first zero.
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 255};
    state.info = {{'+', "Name", std::string("positive text")},
                  {'-', "Name", std::string("negative text")},
                  {'-', "Blob", bytes},
                  {'+', "it's", std::string("quoted")},
                  {'+', "Null", std::monostate{}}};
    // A second state with an entry of its own, to show that lookups stay within the selected
    // state.
    TestCalibrationState other = frameState();
    other.info = {{'+', "Other", std::string("not this state's")}};
    write({state, other});
    const auto& reader = open(CalibrationStateSelector(state.key, true, std::nullopt, false));
    EXPECT_EQ(reader.getCalibrationInfoString(false, "Name"), "positive text");
    EXPECT_EQ(reader.getCalibrationInfoString(true, "Name"), "negative text");
    EXPECT_EQ(reader.getCalibrationInfoBlob(true, "Blob"), bytes);
    // The name exists, but only for negative polarity; polarity is part of the lookup.
    EXPECT_EQ(reader.getCalibrationInfoBlob(false, "Blob"), std::nullopt);
    EXPECT_EQ(reader.getCalibrationInfoString(false, "it's"), "quoted");
    // The quotes must be taken as part of the name, so the text matches no entry instead of
    // altering the query.
    EXPECT_EQ(reader.getCalibrationInfoString(false, "' OR '1'='1"), std::nullopt);
    // An entry whose value is NULL gives the same result as an entry that doesn't exist.
    EXPECT_EQ(reader.getCalibrationInfoString(false, "Null"), std::nullopt);
    EXPECT_EQ(reader.getCalibrationInfoString(false, "Other"), std::nullopt);
}

// Opening succeeds without this table, unlike without RavoCalibration, so the failure appears only
// at the lookup. It must be an error, because an empty result would look like a missing entry.
TEST_F(CalibrationReaderSqliteTest, CalibrationInfoDatabaseErrorsAreCorruptData) {
    CalibrationDatabase database;
    database.states = {referenceState()};
    database.omittedTables.insert("CalibrationInfo");
    write(database);
    const auto& reader = open();
    EXPECT_THAT(
        tracedErrorText<CorruptDataError>([&] { reader.getCalibrationInfoString(true, "Name"); }),
        HasSubstr("SQLite error retrieving calibration info Name / -: "));
}

}  // namespace
