/*
 * Runs queries against a small two-row database and checks what the wrapper hands back: field
 * values and types, NULL defaults, the end of the rows, table sizes and counts of changed rows.
 * The fixture writes the file and opens it read-only before each test, and tests that change data
 * open a second, writable connection. A query stands on its first row as soon as execQuery
 * returns, so fields are read before nextRow is called. Other tests follow the ownership of
 * statements through moves, assignment and the closing of their connection.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "DatabaseFixture.hpp"

namespace {

using qorv::test::errorText;

class Query : public qorv::test::DatabaseFixture {
  protected:
    void SetUp() override {
        // The values are picked to expose lossy conversions. 9007199254740993 is 2^53 + 1, which a
        // double cannot hold, so a detour through floating point would give ...992. The first blob
        // begins with a zero byte, which would cut it short if it were handled as a C string, and
        // the second is empty.
        makeDatabase(
            "CREATE TABLE t(i INTEGER, big INTEGER, f REAL, s TEXT, b BLOB, n);"
            "INSERT INTO t VALUES(7, 9007199254740993, 2.5, '42abc', x'00ff10', NULL);"
            "INSERT INTO t VALUES(8, -1, -0.125, '', x'', NULL);");
        db.open(path());
    }
    CppSQLite3DB db;
};

TEST_F(Query, FieldsOfEveryTypeAndTheirNullValues) {
    CppSQLite3Query q = db.execQuery("SELECT i, big, f, s, b, n FROM t ORDER BY i");
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.numFields(), 6);
    EXPECT_EQ(q.getIntField(0), 7);
    EXPECT_EQ(q.getInt64Field(1), 9007199254740993LL);
    EXPECT_EQ(q.getFloatField(2), 2.5);
    EXPECT_EQ(q.getStringField(3), "42abc");
    EXPECT_EQ(q.getIntField(3), 42);  // SQLite's conversion of the text
    // Starts at a value no blob can have, so a call that failed to set the length would be
    // noticed.
    int length = -1;
    const unsigned char* bytes = q.getBlobField("b", length);
    ASSERT_EQ(length, 3);
    EXPECT_EQ(std::memcmp(bytes, "\x00\xff\x10", 3), 0);
    const int types[] = {SQLITE_INTEGER, SQLITE_INTEGER, SQLITE_FLOAT,
                         SQLITE_TEXT,    SQLITE_BLOB,    SQLITE_NULL};
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(q.fieldDataType(column), types[column]) << column;
    }
    EXPECT_TRUE(q.fieldIsNull(5));
    EXPECT_EQ(q.fieldValue(5), nullptr);
    // The second argument is returned in place of SQL NULL; each one differs from the zero SQLite
    // itself would give.
    EXPECT_EQ(q.getIntField(5, -3), -3);
    EXPECT_EQ(q.getInt64Field(5, -4), -4);
    EXPECT_EQ(q.getFloatField(5, 1.5), 1.5);
    EXPECT_EQ(q.getStringField(5, "none"), "none");
    EXPECT_EQ(q.fieldIndex("s"), 3);

    q.nextRow();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.getInt64Field(1), -1);
    // An empty blob is reported as a null pointer with length 0, so callers must go by the length
    // and not read the pointer. `length` still held 3 from the first row.
    EXPECT_EQ(q.getBlobField(4, length), nullptr);
    EXPECT_EQ(length, 0);
    q.nextRow();
    EXPECT_TRUE(q.eof());  // still holds its statement: no error
    EXPECT_EQ(q.numFields(), 6);
}

TEST_F(Query, WithoutRowsIsAtItsEndAtOnceAndKeepsItsColumns) {
    CppSQLite3Query q = db.execQuery("SELECT i, s FROM t WHERE i > 100");
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.numFields(), 2);
}

TEST_F(Query, MovingHandsOverTheStatement) {
    CppSQLite3Query first = db.execQuery("SELECT i FROM t ORDER BY i");
    CppSQLite3Query second(std::move(first));
    EXPECT_EQ(errorText([&] { first.eof(); }),
              "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    EXPECT_EQ(second.getIntField(0), 7);
    // Assignment finalizes the target's own statement before taking the other one.
    second = db.execQuery("SELECT i FROM t ORDER BY i DESC");
    EXPECT_EQ(second.getIntField(0), 8);
    // A query without a statement is a valid target for a move, and takes over the row position as
    // well: it still stands on 8.
    CppSQLite3Query empty;
    empty = std::move(second);
    EXPECT_EQ(empty.getIntField(0), 8);
    EXPECT_EQ(errorText([&] { second.nextRow(); }),
              "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
}

TEST_F(Query, OutlivesItsConnection) {
    // Both are declared outside the block so that they live longer than `local`, which is
    // destroyed at its end.
    CppSQLite3Query q;
    CppSQLite3Statement statement;
    {
        CppSQLite3DB local;
        local.open(path());
        q = local.execQuery("SELECT i FROM t ORDER BY i");
        statement = local.compileStatement("SELECT s FROM t WHERE i = ?");
    }  // closing waits for the statements
    EXPECT_EQ(q.getIntField(0), 7);
    q.nextRow();
    EXPECT_EQ(q.getIntField(0), 8);
    statement.bindInt64(1, 7);
    EXPECT_EQ(statement.execQuery().getStringField(0), "42abc");
}

TEST_F(Query, TableCountsRows) {
    CppSQLite3Table table = db.getTable("PRAGMA TABLE_INFO(t)");
    EXPECT_EQ(table.numRows(), 6);
    EXPECT_EQ(table.numFields(), 6);
    CppSQLite3Table moved(std::move(table));
    EXPECT_EQ(moved.numRows(), 6);
    EXPECT_EQ(errorText([&] { table.numRows(); }), "CPPSQLITE_ERROR[1000]: Null Results pointer");
    EXPECT_EQ(db.getTable("PRAGMA TABLE_INFO(missing)").numRows(), 0);
}

TEST_F(Query, BusyTimeoutDefaultsTo60sAndTheReadersSettingHolds) {
    EXPECT_EQ(db.execQuery("PRAGMA busy_timeout").getIntField(0), 60000);
    EXPECT_EQ(db.execUpdate("PRAGMA busy_timeout=15000"), 0);
    EXPECT_EQ(db.execQuery("PRAGMA busy_timeout").getIntField(0), 15000);
}

TEST_F(Query, ExecUpdateCountsChangedRowsOfAWritableDatabase) {
    CppSQLite3DB writer;
    writer.open(path(), CppSQLite3DB::OpenMode::ReadWriteCreate);
    EXPECT_EQ(writer.execUpdate("UPDATE t SET n = 1"), 2);
    // The count is that of the last statement alone: 1, not 3 together with the update before it.
    EXPECT_EQ(writer.execUpdate("DELETE FROM t WHERE i = 7"), 1);
    writer.close();
    EXPECT_FALSE(writer.isOpen());
    writer.close();  // closing twice is harmless
}

TEST_F(Query, OpeningAgainClosesTheFormerConnection) {
    makeDatabase("CREATE TABLE other(x); INSERT INTO other VALUES(5);", "other.db");
    db.open(path("other.db"));
    EXPECT_EQ(db.execQuery("SELECT x FROM other").getIntField(0), 5);
    // The former connection is closed before the new file is tried, so a failed open leaves the
    // object closed rather than on other.db.
    EXPECT_THROW(db.open(path("missing.db")), CppSQLite3Exception);
    EXPECT_FALSE(db.isOpen());
}

}  // namespace
