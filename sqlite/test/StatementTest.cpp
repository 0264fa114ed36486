/*
 * Prepares statements with parameters, binds values, runs them and checks which object owns the
 * statement. A query made by a statement only borrows it: the query follows the statement through
 * a move and loses it once the statement is finalized. To run again, a statement is reset, bound
 * if new values are wanted, and executed.
 */
#include <gtest/gtest.h>

#include "DatabaseFixture.hpp"

namespace {

using qorv::test::errorText;

class Statement : public qorv::test::DatabaseFixture {
  protected:
    void SetUp() override {
        // The third name holds a quote and SQL text (the doubled '' stores one quote), so it would
        // break any query it were pasted into.
        makeDatabase(
            "CREATE TABLE f(id INTEGER, name TEXT);"
            "INSERT INTO f VALUES(1, 'one'), (2, 'two'), (3, 'it''s; DROP TABLE f');");
        db.open(path());
    }
    CppSQLite3DB db;
};

TEST_F(Statement, RunsAgainAfterResetWithItsBoundValues) {
    CppSQLite3Statement statement = db.compileStatement("SELECT name FROM f WHERE id = ?");
    for (const std::int64_t id : {2, 1, 3}) {
        statement.bindInt64(1, id);
        CppSQLite3Query q = statement.execQuery();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.getStringField(0), id == 1 ? "one" : id == 2 ? "two" : "it's; DROP TABLE f");
        // SQLite refuses to bind to a statement that is under way, so the next round's bindInt64
        // needs this reset. Bound values survive it.
        statement.reset();
    }
    CppSQLite3Query again = statement.execQuery();  // still bound to 3
    EXPECT_EQ(again.getStringField(0), "it's; DROP TABLE f");
}

TEST_F(Statement, TextIsBoundNotSpliced) {
    CppSQLite3Statement statement = db.compileStatement("SELECT id FROM f WHERE name = ?");
    statement.bindText(1, "it's; DROP TABLE f");
    EXPECT_EQ(statement.execQuery().getIntField(0), 3);
    statement.reset();
    // The length 7 is needed, as a plain literal would end at the zero. Were the text cut there
    // when bound, it would equal 'one' and find row 1.
    statement.bindText(1, std::string("one\0two", 7));  // the whole text, zero included
    EXPECT_TRUE(statement.execQuery().eof());
    statement.reset();
    // Spliced into the SQL, this would make the condition true for every row; bound, it is just a
    // name that no row has.
    statement.bindText(1, "' OR '1'='1");
    EXPECT_TRUE(statement.execQuery().eof());
}

TEST_F(Statement, QueriesOfAFinalizedStatementHaveNone) {
    CppSQLite3Statement statement = db.compileStatement("SELECT id FROM f ORDER BY id");
    CppSQLite3Query q = statement.execQuery();
    EXPECT_EQ(q.getIntField(0), 1);
    q.finalize();  // not its statement: nothing happens
    EXPECT_EQ(q.getIntField(0), 1);
    statement.finalize();
    EXPECT_EQ(errorText([&] { q.getIntField(0); }),
              "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    EXPECT_EQ(errorText([&] { statement.execQuery(); }),
              "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
}

TEST_F(Statement, MovingHandsOverTheStatementAndItsQueriesStayValid) {
    CppSQLite3Statement first = db.compileStatement("SELECT id FROM f ORDER BY id");
    CppSQLite3Query q = first.execQuery();
    CppSQLite3Statement second = std::move(first);
    EXPECT_EQ(errorText([&] { first.bindInt64(1, 1); }),
              "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    // The query goes on from row 1 to row 2, although the statement now belongs to `second`.
    q.nextRow();
    EXPECT_EQ(q.getIntField(0), 2);
    second = db.compileStatement("SELECT 9");  // finalizes the first statement
    EXPECT_EQ(errorText([&] { q.nextRow(); }),
              "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    EXPECT_EQ(second.execQuery().getIntField(0), 9);
}

TEST_F(Statement, StepFailureResetsTheStatement) {
    CppSQLite3Statement statement = db.compileStatement("SELECT abs(?)");
    statement.bindInt64(1, INT64_MIN);
    EXPECT_EQ(errorText([&] { statement.execQuery(); }), "SQLITE_ERROR[1]: integer overflow");
    // There is no reset() before this bind: it works because the failed execQuery has already
    // reset the statement.
    statement.bindInt64(1, -4);
    EXPECT_EQ(statement.execQuery().getIntField(0), 4);
}

}  // namespace
