/*
 * Checks how the table reader finds the coefficient columns of a calibration table, builds its row
 * query from them and reads one row by id. The constructor inspects the columns and throws when
 * none qualifies, while a row that does not exist is reported by readRow's result. Each test
 * creates its own tables, and the expected query texts fix the order of the fields that are read
 * by index.
 */
#include "qorv/io/calibration/CalibrationTableReader.hpp"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "CalibrationDatabase.hpp"
#include "qorv/test/ErrorKinds.hpp"

namespace qorv::io::calibration {
namespace {

using qorv::test::errorText;
using qorv::test::tracedErrorText;
using testing::CalibrationDatabase;

TEST(CalibrationTableReaderTest, ListsEveryCoefficientColumnAfterTheExtraColumns) {
    CalibrationDatabase data;
    data.exec(
        "CREATE TABLE RavoCalibration (Id INTEGER PRIMARY KEY, ModelType INTEGER, C0, C1, C2, C3, "
        "C4, C5, C6, C7, C8, C9)");
    const CalibrationTableReader ravo(data.db, "RavoCalibration", 0, "");
    EXPECT_EQ(ravo.coefficientCount(), 10u);
    EXPECT_EQ(ravo.rowQuery(),
              "SELECT c.Id, c.ModelType, c.C0, c.C1, c.C2, c.C3, c.C4, c.C5, c.C6, c.C7, c.C8, "
              "c.C9 FROM RavoCalibration c WHERE c.Id = ");

    data.exec(
        "CREATE TABLE MzCalibration (Id INTEGER PRIMARY KEY, ModelType INTEGER, DigitizerTimebase, "
        "DigitizerDelay, T1, T2, dC1, dC2, C0, C1, C2)");
    // The 6 is the number of extra columns and the text lists them for the query, with a trailing
    // comma because the coefficients follow directly. dC1 and dC2 are not taken for coefficients,
    // so 3 of the 11 columns count.
    const CalibrationTableReader mz(data.db, "MzCalibration", 6,
                                    "c.DigitizerTimebase, c.DigitizerDelay, c.T1, c.T2, c.dC1, "
                                    "c.dC2, ");
    EXPECT_EQ(mz.coefficientCount(), 3u);
    EXPECT_EQ(mz.rowQuery(),
              "SELECT c.Id, c.ModelType, c.DigitizerTimebase, c.DigitizerDelay, c.T1, c.T2, c.dC1, "
              "c.dC2, c.C0, c.C1, c.C2 FROM MzCalibration c WHERE c.Id = ");
}

TEST(CalibrationTableReaderTest, ColumnsBesideTheNumberedRunAreNoCoefficients) {
    CalibrationDatabase data;
    // A newer schema's extra columns, a lower-case coefficient column and one after a gap.
    data.exec(
        "CREATE TABLE RavoCalibration (Id INTEGER, ModelType INTEGER, Comment TEXT, C0, c1, C2, "
        "Created REAL, C4, CX)");
    data.exec("INSERT INTO RavoCalibration VALUES (4, 2, 'note', 10.5, 11.5, 12.5, 1.0, 14.5, 9)");
    const CalibrationTableReader reader(data.db, "RavoCalibration", 0, "");
    // The run is C0, c1, C2: letter case does not matter, and C4 is left out because C3 is absent.
    EXPECT_EQ(reader.coefficientCount(), 3u);
    CppSQLite3Query row;
    ASSERT_TRUE(reader.readRow(4, row));
    // Id, ModelType and the three coefficients. Picking by position instead of by name would put
    // the note in field 2.
    ASSERT_EQ(row.numFields(), 5);
    EXPECT_EQ(row.getInt64Field(0), 4);
    EXPECT_EQ(row.getIntField(1), 2);
    EXPECT_EQ(row.getFloatField(2), 10.5);
    EXPECT_EQ(row.getFloatField(3), 11.5);
    EXPECT_EQ(row.getFloatField(4), 12.5);
}

TEST(CalibrationTableReaderTest, TablesWithoutCoefficientColumnAreRefused) {
    CalibrationDatabase data;
    data.exec("CREATE TABLE Bare (Id INTEGER, ModelType INTEGER)");
    data.exec("CREATE TABLE OneMore (Id INTEGER, ModelType INTEGER, C0)");
    data.exec("CREATE TABLE NoNumbers (Id INTEGER, ModelType INTEGER, Value)");
    data.exec("CREATE TABLE StateOnly (Id INTEGER, ModelType INTEGER, CalibrationState INTEGER)");
    struct Case {
        const char* table;
        std::optional<std::int32_t> state;
    };
    // Missing is never created and gives the same text as a table without numbered columns. In
    // StateOnly the name CalibrationState starts with C but is no coefficient.
    for (const Case& c : {Case{"Bare", std::nullopt}, Case{"Missing", std::nullopt},
                          Case{"NoNumbers", std::nullopt}, Case{"StateOnly", 1}}) {
        const auto thrown = tracedErrorText<std::runtime_error>(
            [&] { CalibrationTableReader(data.db, c.table, 0, "", c.state); });
        EXPECT_EQ(thrown, std::string("Too few columns in table ") + c.table);
    }
    EXPECT_EQ(CalibrationTableReader(data.db, "OneMore", 0, "").coefficientCount(), 1u);
}

TEST(CalibrationTableReaderTest, ACalibrationStateRestrictsTheRows) {
    CalibrationDatabase data;
    data.exec(
        "CREATE TABLE FrameMzCalibration (Id INTEGER, CalibrationState INTEGER, ModelType INTEGER, "
        "C0, C1);"
        "INSERT INTO FrameMzCalibration VALUES (12, 7, 1, 1.5, 2.5);"
        "INSERT INTO FrameMzCalibration VALUES (12, 8, 3, 8.5, 9.5);"
        "INSERT INTO FrameMzCalibration VALUES (-3, 7, 4, -1.5, -2.5);");
    // Id 12 occurs in states 7 and 8, so the id alone is ambiguous; state 7 must give model type 1
    // and not 3.
    const CalibrationTableReader reader(data.db, "FrameMzCalibration", 0, "", 7);
    EXPECT_EQ(reader.coefficientCount(), 2u);
    // The state is a condition and not a selected field, so the field indexes are the same with
    // and without it: C1 is field 3.
    EXPECT_EQ(reader.rowQuery(),
              "SELECT c.Id, c.ModelType, c.C0, c.C1 FROM FrameMzCalibration c WHERE "
              "c.CalibrationState=7 AND c.Id = ");
    CppSQLite3Query row;
    ASSERT_TRUE(reader.readRow(12, row));
    EXPECT_EQ(row.getIntField(1), 1);
    EXPECT_EQ(row.getFloatField(3), 2.5);
    ASSERT_TRUE(reader.readRow(-3, row));
    EXPECT_EQ(row.getIntField(1), 4);
    EXPECT_EQ(row.getFloatField(2), -1.5);
}

TEST(CalibrationTableReaderTest, AMissingRowIsNoErrorAndLeavesTheQueryAtItsEnd) {
    CalibrationDatabase data;
    data.exec(
        "CREATE TABLE RavoCalibration (Id INTEGER, ModelType INTEGER, C0);"
        "INSERT INTO RavoCalibration VALUES (1, 2, 3.0);");
    const CalibrationTableReader reader(data.db, "RavoCalibration", 0, "");
    CppSQLite3Query row;
    ASSERT_TRUE(reader.readRow(1, row));
    // The query object still holds row 1 from the read before; the failed read must replace it, so
    // that no old values can be taken for row 2.
    EXPECT_FALSE(reader.readRow(2, row));
    EXPECT_TRUE(row.eof());
}

TEST(CalibrationTableReaderTest, AnExtraColumnTheTableLacksIsTheDatabaseError) {
    CalibrationDatabase data;
    data.exec("CREATE TABLE MzCalibration (Id INTEGER, ModelType INTEGER, T1, C0, C1)");
    // Construction succeeds because C0 and C1 are there; the absent T2 is noticed when the query
    // runs.
    const CalibrationTableReader reader(data.db, "MzCalibration", 2, "c.T1, c.T2, ");
    CppSQLite3Query row;
    const auto thrown = errorText<CppSQLite3Exception>([&] { reader.readRow(1, row); });
    EXPECT_NE(thrown.find("no such column: c.T2"), std::string::npos) << thrown;
}

}  // namespace
}  // namespace qorv::io::calibration
