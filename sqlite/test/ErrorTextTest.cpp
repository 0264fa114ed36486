// The exact texts and codes of the wrapper's errors.
#include <gtest/gtest.h>

#include <functional>

#include "DatabaseFixture.hpp"

namespace {

using qorv::test::errorText;

// A suite of its own, because GoogleTest does not let TEST and TEST_F share one suite name, and
// only the tests below need a database folder.
class SqliteErrorTexts : public qorv::test::DatabaseFixture {};

TEST(CppSQLite3Exception, TextIsCodeNameCodeAndMessage) {
    // The name is looked up for the whole code. 266 is 10 + 256, an extended form of SQLITE_IOERR
    // (10), yet it gives UNKNOWN_ERROR because its low byte is not split off. 26 and -1 lie just
    // outside the run 0 to 25 and are unknown too. A null message leaves the text empty after the
    // colon and blank.
    const struct {
        int code;
        const char* message;
        std::string text;
    } cases[] = {
        {1000, "Database not open", "CPPSQLITE_ERROR[1000]: Database not open"},
        {5, "database is locked", "SQLITE_BUSY[5]: database is locked"},
        {266, "disk I/O error", "UNKNOWN_ERROR[266]: disk I/O error"},
        {0, nullptr, "SQLITE_OK[0]: "},
        {25, "x", "SQLITE_RANGE[25]: x"},
        {100, "x", "SQLITE_ROW[100]: x"},
        {101, "x", "SQLITE_DONE[101]: x"},
        {26, "x", "UNKNOWN_ERROR[26]: x"},
        {-1, "x", "UNKNOWN_ERROR[-1]: x"},
    };
    for (const auto& c : cases) {
        const CppSQLite3Exception error(c.code, c.message);
        EXPECT_EQ(std::string(error.what()), c.text);
        EXPECT_EQ(error.errorCode(), c.code);
        const CppSQLite3Exception copy(error);
        EXPECT_STREQ(copy.errorMessage(), error.what());
    }
    // The position in this array is the code, so the order matters: names[5] must be SQLITE_BUSY.
    // The 26 entries match the loop's range of 0 to 25.
    const char* names[] = {
        "SQLITE_OK",       "SQLITE_ERROR",     "SQLITE_INTERNAL", "SQLITE_PERM",
        "SQLITE_ABORT",    "SQLITE_BUSY",      "SQLITE_LOCKED",   "SQLITE_NOMEM",
        "SQLITE_READONLY", "SQLITE_INTERRUPT", "SQLITE_IOERR",    "SQLITE_CORRUPT",
        "SQLITE_NOTFOUND", "SQLITE_FULL",      "SQLITE_CANTOPEN", "SQLITE_PROTOCOL",
        "SQLITE_EMPTY",    "SQLITE_SCHEMA",    "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
        "SQLITE_MISMATCH", "SQLITE_MISUSE",    "SQLITE_NOLFS",    "SQLITE_AUTH",
        "SQLITE_FORMAT",   "SQLITE_RANGE"};
    for (int code = 0; code <= 25; ++code) {
        EXPECT_STREQ(CppSQLite3Exception::errorCodeAsString(code), names[code]);
    }
}

TEST(CppSQLite3Exception, ReleasesAnSqliteMessageAfterFormatting) {
    // Memory from sqlite3_mprintf must go back through sqlite3_free. The `true` below hands that
    // duty to the exception, so this test must not free the message itself.
    char* message = sqlite3_mprintf("%s", "released text");
    const CppSQLite3Exception error(1, message, true);
    EXPECT_STREQ(error.what(), "SQLITE_ERROR[1]: released text");  // sanitizers catch a leak
}

TEST_F(SqliteErrorTexts, EveryFailureHasItsCodeAndText) {
    const std::string db =
        makeDatabase("CREATE TABLE t(a INTEGER, b TEXT); INSERT INTO t VALUES(1,'x');");
    CppSQLite3DB reader;
    reader.open(db);
    // Never opened, so that each call on it must fail in the wrapper with code 1000 rather than
    // reach SQLite.
    CppSQLite3DB closed;
    CppSQLite3Table released = reader.getTable("SELECT * FROM t");
    // Drops the results while the object lives on; the "released table" case then asks it for its
    // row count.
    released.finalize();

    // The calls capture `reader`, `closed` and `released` by reference and run only in the loop
    // below. Code 1000 marks the wrapper's own checks, the small codes come from SQLite.
    // Parameters count from 1, so for a single "?" both 0 and 2 are out of range, while fields
    // count from 0, so 2 is out of range for two columns. The "step" case prepares without error
    // and fails only when abs() of the smallest 64-bit integer is evaluated, which shows that
    // execQuery already runs the first step.
    const struct {
        const char* label;
        std::function<void()> call;
        int code;
        std::string text;
    } cases[] = {
        {"closed execQuery", [&] { closed.execQuery("SELECT 1"); }, 1000,
         "CPPSQLITE_ERROR[1000]: Database not open"},
        {"closed execUpdate", [&] { closed.execUpdate("PRAGMA busy_timeout=15000"); }, 1000,
         "CPPSQLITE_ERROR[1000]: Database not open"},
        {"closed compileStatement", [&] { closed.compileStatement("SELECT 1"); }, 1000,
         "CPPSQLITE_ERROR[1000]: Database not open"},
        {"closed getTable", [&] { closed.getTable("SELECT 1"); }, 1000,
         "CPPSQLITE_ERROR[1000]: Database not open"},
        {"index -1", [&] { reader.execQuery("SELECT a, b FROM t").fieldDataType(-1); }, 1000,
         "CPPSQLITE_ERROR[1000]: Invalid field index requested"},
        {"index = count", [&] { reader.execQuery("SELECT a, b FROM t").getIntField(2); }, 1000,
         "CPPSQLITE_ERROR[1000]: Invalid field index requested"},
        {"field name case",
         [&] {
             // SQL would take "A" for column a, but the wrapper compares field names with regard
             // to case and finds none.
             int length = 0;
             reader.execQuery("SELECT a, b FROM t").getBlobField("A", length);
         },
         1000, "CPPSQLITE_ERROR[1000]: Invalid field name requested"},
        {"no statement", [&] { CppSQLite3Query().eof(); }, 1000,
         "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer"},
        {"empty SQL", [&] { reader.execQuery("  -- nothing"); }, 1000,
         "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer"},
        {"unbound statement", [&] { CppSQLite3Statement().bindInt64(1, 2); }, 1000,
         "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer"},
        {"released table", [&] { released.numRows(); }, 1000,
         "CPPSQLITE_ERROR[1000]: Null Results pointer"},
        {"bind int64 range", [&] { reader.compileStatement("SELECT ?").bindInt64(2, 1); }, 25,
         "SQLITE_RANGE[25]: Error binding int64 param"},
        {"bind text range", [&] { reader.compileStatement("SELECT ?").bindText(0, "x"); }, 25,
         "SQLITE_RANGE[25]: Error binding string param"},
        {"prepare", [&] { reader.execQuery("SELECT * FROM missing"); }, 1,
         "SQLITE_ERROR[1]: no such table: missing"},
        {"exec", [&] { reader.execUpdate("SELEC 1"); }, 1,
         "SQLITE_ERROR[1]: near \"SELEC\": syntax error"},
        {"table", [&] { reader.getTable("SELECT nope FROM t"); }, 1,
         "SQLITE_ERROR[1]: no such column: nope"},
        {"read-only", [&] { reader.execUpdate("INSERT INTO t VALUES(2,'y')"); }, 8,
         "SQLITE_READONLY[8]: attempt to write a readonly database"},
        {"step", [&] { reader.execQuery("SELECT abs(-9223372036854775807 - 1)"); }, 1,
         "SQLITE_ERROR[1]: integer overflow"},
        {"open missing", [&] { CppSQLite3DB().open(path("missing.db")); }, 14,
         "SQLITE_CANTOPEN[14]: unable to open database file"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Records the failure without leaving the loop, so the remaining cases still run. The
            // label tells which one it was.
            ADD_FAILURE() << c.label << ": nothing raised";
        } catch (const CppSQLite3Exception& e) {
            EXPECT_EQ(e.errorCode(), c.code) << c.label;
            EXPECT_EQ(std::string(e.what()), c.text) << c.label;
        }
    }
    // The failed open must not have created an empty database, as an open in ReadWriteCreate mode
    // would.
    EXPECT_FALSE(boost::filesystem::exists(path("missing.db")));
}

TEST_F(SqliteErrorTexts, LockedDatabaseGivesBusy) {
    const std::string db = makeDatabase("CREATE TABLE t(a); INSERT INTO t VALUES(1);");
    CppSQLite3DB writer;
    writer.open(db, CppSQLite3DB::OpenMode::ReadWriteCreate);
    // In rollback-journal mode an exclusive transaction keeps other connections from reading, even
    // before it has changed anything.
    writer.execUpdate("BEGIN EXCLUSIVE");
    CppSQLite3DB reader;
    // Opening succeeds under the lock; only the query that reads the table meets it.
    reader.open(db);
    // Without this the query would retry for the default busy timeout of 60 seconds before it
    // reported the lock.
    reader.execUpdate("PRAGMA busy_timeout=0");
    EXPECT_EQ(errorText([&] { reader.execQuery("SELECT a FROM t"); }),
              "SQLITE_BUSY[5]: database is locked");
    writer.execUpdate("COMMIT");
    // The same connection must be usable after a busy error, with no need to open it again.
    EXPECT_EQ(reader.execQuery("SELECT a FROM t").getIntField(0), 1);
}

}  // namespace
