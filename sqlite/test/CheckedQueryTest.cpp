/*
 * Tests the single-value query helpers against a small table whose keys each name a case.
 * Successful conversions come first, then the text and trace of each failure, errors raised by the
 * database layer, and bound parameters. Every test starts from a freshly built database, opened in
 * SetUp().
 */
#include "qorv/cppsqlite/cppsqlite_tools.hpp"

#include <gtest/gtest.h>

#include <boost/exception/get_error_info.hpp>

#include "DatabaseFixture.hpp"
#include "qorv/diag/StackTrace.hpp"

namespace {

using qorv::cppsqlite::QueryParameter;
using qorv::cppsqlite::simpleCheckedOptionalQuery;
using qorv::cppsqlite::simpleCheckedQuery;

class CheckedQuery : public qorv::test::DatabaseFixture {
  protected:
    void SetUp() override {
        // Value has no declared type, so SQLite stores each entry as written: 1 stays an integer,
        // '-1' text and 15000.0 a real. Keys inserted twice give results with two rows.
        makeDatabase(
            "CREATE TABLE GlobalMetadata(Key TEXT, Value);"
            "INSERT INTO GlobalMetadata VALUES"
            " ('one', 1), ('two', 2), ('real', 15000.0), ('minus', '-1'), ('big', '2147483648'),"
            " ('empty', ''), ('null', NULL), ('padded', '+001'), ('blank', ' 1'), ('dup', 5),"
            " ('dup', 5), ('nullfirst', NULL), ('nullfirst', 1), ('wrongfirst', 'x'),"
            " ('wrongfirst', 'y'), ('max64', '9223372036854775807'), ('minusZero', '-0');");
        db.open(path());
    }

    // The key is spliced in unescaped, so it must not contain a quote.
    static std::string sql(const std::string& key) {
        return "SELECT Value FROM GlobalMetadata WHERE Key='" + key + "'";
    }

    CppSQLite3DB db;
};

TEST_F(CheckedQuery, ValuesConvertToTheRequestedType) {
    EXPECT_EQ(simpleCheckedQuery<bool>(db, sql("one")), true);
    // A sign and leading zeros are accepted: "+001" reads as 1 and "-0" as 0.
    EXPECT_EQ(simpleCheckedQuery<bool>(db, sql("padded")), true);
    EXPECT_EQ(simpleCheckedQuery<bool>(db, sql("minusZero")), false);
    // A negative number wraps for an unsigned type: -1 becomes 2^32 - 1 = 4294967295.
    EXPECT_EQ(simpleCheckedQuery<unsigned int>(db, sql("minus")), 4294967295u);
    EXPECT_EQ(simpleCheckedQuery<int>(db, sql("minus")), -1);
    // 2147483648 is 2^31, which fits an unsigned int but is one more than an int can hold; the
    // failure cases below use it for that.
    EXPECT_EQ(simpleCheckedQuery<unsigned int>(db, sql("big")), 2147483648u);
    EXPECT_EQ(simpleCheckedQuery<std::int64_t>(db, sql("max64")), INT64_MAX);
    EXPECT_EQ(simpleCheckedQuery<std::string>(db, sql("empty")), "");
    // SQLite renders the real with its decimal point, which suits a string but not an int.
    EXPECT_EQ(simpleCheckedQuery<std::string>(db, sql("real")), "15000.0");
    // Only column 0 is converted, so the text beside it does no harm.
    EXPECT_EQ(
        simpleCheckedQuery<int>(db, "SELECT Value, 'ignored' FROM GlobalMetadata WHERE Key='two'"),
        2);
    EXPECT_EQ(simpleCheckedOptionalQuery<int>(db, sql("missing")), std::nullopt);
    EXPECT_EQ(simpleCheckedOptionalQuery<int>(db, sql("two")), std::optional<int>(2));
}

// "nullfirst" and "wrongfirst" also have two rows, which pins the order of the checks: the fault
// of the first row is reported, not the row count.
TEST_F(CheckedQuery, FailuresNameTheSqlAndCarryATrace) {
    const struct {
        std::function<void()> call;
        std::string text;
    } cases[] = {
        {[&] { simpleCheckedQuery<int>(db, sql("missing")); },
         "Query result unexpectedly empty: " + sql("missing")},
        {[&] { simpleCheckedQuery<bool>(db, sql("two")); },
         "Query result has wrong type: " + sql("two")},
        {[&] { simpleCheckedQuery<int>(db, sql("real")); },
         "Query result has wrong type: " + sql("real")},
        {[&] { simpleCheckedQuery<int>(db, sql("big")); },
         "Query result has wrong type: " + sql("big")},
        {[&] { simpleCheckedQuery<int>(db, sql("blank")); },
         "Query result has wrong type: " + sql("blank")},
        {[&] { simpleCheckedQuery<bool>(db, sql("empty")); },
         "Query result has wrong type: " + sql("empty")},
        {[&] { simpleCheckedQuery<int>(db, sql("dup")); },
         "Query resulted in more than one result: " + sql("dup")},
        {[&] { simpleCheckedOptionalQuery<std::string>(db, sql("dup")); },
         "Query resulted in more than one result: " + sql("dup")},
        {[&] { simpleCheckedQuery<std::string>(db, sql("null")); },
         "Query result unexpectedly NULL: " + sql("null")},
        {[&] { simpleCheckedQuery<int>(db, sql("nullfirst")); },
         "Query result unexpectedly NULL: " + sql("nullfirst")},
        {[&] { simpleCheckedQuery<int>(db, sql("wrongfirst")); },
         "Query result has wrong type: " + sql("wrongfirst")},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.text << ": nothing raised";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
            // The cast throws std::bad_cast if the error was raised without Boost's exception
            // data.
            const auto& info = dynamic_cast<const boost::exception&>(e);
            ASSERT_NE(boost::get_error_info<qorv::diag::StackTraceInfo>(info), nullptr) << c.text;
            const std::string function = *boost::get_error_info<boost::throw_function>(info);
            // The recorded function signature spells out the template argument, which shows that
            // the error was raised inside the template itself.
            EXPECT_NE(function.find("T = "), std::string::npos) << function;
        }
    }
}

// Three stages fail in turn: a connection that was never opened, an unknown column found while
// preparing, and an overflow while running. For the last, -9223372036854775807 - 1 is the smallest
// 64-bit integer, and its absolute value does not fit.
TEST_F(CheckedQuery, DatabaseErrorsPassUnchanged) {
    CppSQLite3DB closed;
    EXPECT_THROW(simpleCheckedQuery<int>(closed, "SELECT 1"), CppSQLite3Exception);
    EXPECT_THROW(simpleCheckedQuery<int>(db, "SELECT nope FROM GlobalMetadata"),
                 CppSQLite3Exception);
    EXPECT_THROW(simpleCheckedQuery<int>(db, "SELECT abs(-9223372036854775807 - 1)"),
                 CppSQLite3Exception);
}

TEST_F(CheckedQuery, BoundParametersSelectWithoutSplicingText) {
    // The second placeholder takes an integer; 1 > 0 holds, so the key alone decides the result.
    const std::string bound = "SELECT Value FROM GlobalMetadata WHERE Key = ? AND ? > 0";
    EXPECT_EQ(simpleCheckedQuery<int>(db, bound,
                                      {QueryParameter("two"), QueryParameter(std::int64_t{1})}),
              2);
    // Bound text is compared as a whole and matches no key. Spliced into the SQL, its quotes would
    // have turned the condition into one that is true for each row.
    EXPECT_EQ(
        simpleCheckedOptionalQuery<int>(db, bound, {std::string("x' OR '1'='1"), std::int64_t{1}}),
        std::nullopt);
    try {
        simpleCheckedQuery<int>(db, bound, {std::string("dup"), std::int64_t{1}});
        FAIL() << "nothing raised";
    } catch (const std::runtime_error& e) {
        // The message carries the SQL with its question marks, not the bound values.
        EXPECT_EQ(std::string(e.what()), "Query resulted in more than one result: " + bound);
    }
    // NULL > 0 is not true, so no row matches and the empty result raises the error.
    EXPECT_THROW(simpleCheckedQuery<int>(db, bound, {std::string("two")}), std::runtime_error)
        << "an unbound parameter is NULL";
    // The third value has no placeholder, so binding index 3 fails before the query runs.
    EXPECT_THROW(
        simpleCheckedQuery<int>(db, bound, {std::string("a"), std::int64_t{1}, std::int64_t{2}}),
        CppSQLite3Exception);
}

}  // namespace
