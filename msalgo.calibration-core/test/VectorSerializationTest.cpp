/*
 * Checks that SerializeVector and DeserializeVector carry a vector of doubles through a text
 * stream as a tag, a count and the values. Written text is compared exactly and read back, then
 * hand-written variants and malformed input are fed to the reader alone.
 */
#include "ErrorKinds.hpp"
#include "qorv/calibration/VectorSerialization.hpp"

#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TextFormat.hpp"

namespace qorv::calibration {
namespace {

using test::g18;

TEST(VectorSerialization, WritesTagCountAndValuesAt18Digits) {
    struct Case {
        std::vector<double> values;
        std::string expected;
    };
    const Case cases[] = {
        {{1.5, 2, 0.1}, "V1.0VectorDouble 3 1.5 2 " + g18(0.1) + " "},
        {{}, "V1.0VectorDouble 0 "},
        {{-1e300, 5e-324}, "V1.0VectorDouble 2 " + g18(-1e300) + " " + g18(5e-324) + " "},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        SerializeVector(c.values, out);
        EXPECT_EQ(c.expected, out.str());
        // The stream keeps the precision of 18 after the call, which affects whatever the caller
        // writes to it next.
        EXPECT_EQ(18, out.precision());

        std::istringstream in(out.str());
        // The old element must disappear: reading replaces the contents, even when the count is 0.
        std::vector<double> read{42.0};
        DeserializeVector(read, in);
        EXPECT_EQ(c.values, read) << c.expected;
    }
}

TEST(VectorSerialization, ReadsAnyWhiteSpaceAndTheUntaggedForm) {
    struct Case {
        std::string text;
        std::vector<double> expected;
        std::string after;  // next token left in the stream
    };
    // Without the tag, the first token is itself the single value. The reader stops after the last
    // value it needs, so "next" is still there for the caller.
    const Case cases[] = {
        {"V1.0VectorDouble\n2\n1.25\t-3 next", {1.25, -3}, "next"},
        {"  42.5 next", {42.5}, "next"},
        {"V1.0VectorDouble 0 next", {}, "next"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::vector<double> read{7.0, 8.0};
        DeserializeVector(read, in);
        EXPECT_EQ(c.expected, read) << c.text;
        std::string next;
        in >> next;
        EXPECT_EQ(c.after, next) << c.text;
    }
}

TEST(VectorSerialization, BadTextIsAnError) {
    // Exhausted streams, counts without their values (a huge count must not allocate for it),
    // unreadable values and a bare token that is not a number.
    const char* const runtimeErrors[] = {
        "",
        "   \n ",
        "V1.0VectorDouble",
        "V1.0VectorDouble 3 1 2",
        "V1.0VectorDouble 2000000000 1",
        "V1.0VectorDouble 99999999999 1",
        "V1.0VectorDouble x",
        "V1.0VectorDouble 2 1 abc",
        "abc",
        "1.5x",
    };
    // The count 2000000000 fits a signed 32-bit integer and 99999999999 does not, yet both must
    // end in the same error as a short list.
    for (const char* text : runtimeErrors) {
        std::istringstream in(text);
        std::vector<double> read{1.0};
        try {
            DeserializeVector(read, in);
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(testing::isTraced(error));
            EXPECT_STREQ("vector deserialization", error.what()) << text;
        }
    }
    std::istringstream negative("V1.0VectorDouble -1 ");
    std::vector<double> read;
    // A negative count is reported differently: std::length_error is a logic_error, so a handler
    // for runtime_error does not catch it.
    EXPECT_THROW(DeserializeVector(read, negative), std::length_error);
}

}  // namespace
}  // namespace qorv::calibration
