// The QPX correction polynomial and its text block reader.

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "ErrorKinds.hpp"
#include "qorv/calibration/Clone.hpp"
#include "qorv/calibration/DeserializeFromStringQPX.hpp"
#include "qorv/calibration/PlainException.hpp"
#include "qorv/calibration/Transformation/CalibrationPolynomialQPX.hpp"

namespace qorv::calibration {
namespace {

using Transformation::CalibrationPolynomialQPX;

// The smallest complete block: order 0, no coefficients and every value 0. The space before the
// end marker and the one after it matter, because the error test cuts a fixed 13 characters off
// the end to replace that marker.
const std::string kEmptyBlock =
    " V1.0CQPXData  Order 0 vCoeff V1.0VectorDouble 0  c2 0 c0 0 minMass 0 maxMass 0 bUse 0 "
    "endCQPXData ";

// Argument order is coefficients, c0, c2, lower mass, upper mass. The text block names c2 before
// c0, so the two orders must not be mixed up. Each call builds a new object, so equality between
// two results can only come from their values.
ICalibrationPolynomialQPXPtr polynomial(double c0 = 1) {
    return boost::make_shared<CalibrationPolynomialQPX>(std::vector<double>{1, 2, 3}, c0, 2, 100,
                                                        3000);
}

// Each variant differs from the reference in one property, so a failing case names the property
// that IsEqual treats wrongly.
TEST(QPXPolynomial, IsEqual) {
    const double one = 1.0;
    auto parentMassSet = clone(polynomial());
    parentMassSet->SetParentMass(500);
    auto coefficientsChanged = clone(polynomial());
    coefficientsChanged->SetCoefficients({1, 2, 4});
    auto coefficientUlp = clone(polynomial());
    // The next double above 3 is about 4.4e-16 away. Relative to the value this is a smaller gap
    // than the one accepted for c0 below, yet it must count as different.
    coefficientUlp->SetCoefficients({1, 2, std::nextafter(3.0, 4.0)});
    auto minArgSet = clone(polynomial());
    minArgSet->SetMinArg(-1);
    // {1, 2} is a prefix of the reference coefficients {1, 2, 3}, so a comparison that stopped at
    // the shorter length would wrongly report equality.
    auto shorter = clone(polynomial());
    shorter->SetCoefficients({1, 2});
    struct Case {
        const char* name;
        ICalibrationPolynomialPtr other;
        bool equal;
    };
    // The two c0 rows bracket the tolerance: one ulp above 1 (about 2.2e-16) is still equal, while
    // 1e-12, some 4500 ulps, is not. The null row requires a plain false instead of a crash or an
    // exception.
    const Case cases[] = {
        {"copy", clone(polynomial()), true},
        {"c0 one ulp apart", polynomial(std::nextafter(one, 2.0)), true},
        {"c0 1e-12 apart", polynomial(1 + 1e-12), false},
        {"parent mass", ICalibrationPolynomialQPXPtr(std::move(parentMassSet)), false},
        {"coefficient values", ICalibrationPolynomialQPXPtr(std::move(coefficientsChanged)), false},
        {"coefficients compare exactly", ICalibrationPolynomialQPXPtr(std::move(coefficientUlp)),
         false},
        {"argument range", ICalibrationPolynomialQPXPtr(std::move(minArgSet)), false},
        {"order", ICalibrationPolynomialQPXPtr(std::move(shorter)), false},
        {"nothing", nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.equal, polynomial()->IsEqual(c.other)) << c.name;
    }
    // Order is the number of coefficients minus one: three coefficients give 2.
    EXPECT_EQ(2, polynomial()->GetOrder());
}

// The reader reports two things separately: the returned pointer, which is null for order 0, and
// the useQpx flag taken from bUse. The second case shows they are independent, with a null
// polynomial although two coefficients are present and the flag is 1.
TEST(QPXPolynomial, BlockReader) {
    struct Case {
        const char* name;
        std::string text;
        bool polynomial;
        bool useQpx;
    };
    const Case cases[] = {
        {"the empty block", kEmptyBlock, false, false},
        {"order 0 with coefficients",
         " V1.0CQPXData  Order 0 vCoeff V1.0VectorDouble 2 1 2  c2 0 c0 0 minMass 0 maxMass 0 bUse "
         "1 endCQPXData ",
         false, true},
        {"order 1",
         "V1.0CQPXData Order 1 vCoeff V1.0VectorDouble 2 1 2 c2 3 c0 0.5 minMass 100 maxMass 2000 "
         "bUse 1 endCQPXData",
         true, true},
    };
    for (const Case& c : cases) {
        // The extra word marks where reading has to stop. It must still be in the stream once the
        // end marker has been consumed.
        std::istringstream in(c.text + " after");
        // Starting from the opposite of the expected value proves that the reader writes the flag,
        // since an untouched flag would fail the check below.
        bool useQpx = !c.useQpx;
        const ICalibrationPolynomialQPXPtr read = deserializeFromStringQPX(in, useQpx);
        EXPECT_EQ(c.polynomial, bool(read)) << c.name;
        EXPECT_EQ(c.useQpx, useQpx) << c.name;
        std::string next;
        in >> next;
        EXPECT_EQ("after", next) << c.name;
        if (read) {
            // The block's c2 3 and c0 0.5 appear here as 0.5, 3 in constructor order. Swapping
            // them in the reader would make this comparison fail.
            EXPECT_TRUE(read->IsEqual(boost::make_shared<CalibrationPolynomialQPX>(
                std::vector<double>{1, 2}, 0.5, 3, 100, 2000)));
        }
    }
}

// Errors are compared by their full text, so the wording, the function name in the prefix and the
// quoted token are all part of the contract.
TEST(QPXPolynomial, BlockReaderErrors) {
    const std::string prefix =
        "qorv::calibration::CalibrationTransformatorFactorySerialization::DeserializeFromStringQPX:"
        " "
        "Qpx Deserialization failed: ";
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // A token that doesn't parse as a number puts the stream into a failed state, and later
    // extractions then deliver nothing. A bad c2 therefore shows up at the suffix check as an
    // empty token, and a bad order shows up earlier, in the vector reader, whose message has no
    // prefix.
    const Case cases[] = {
        {"other version", "V1.1CQPXData Order 0",
         prefix + "wrong version number. Should be 'V1.0CQPXData', but is V1.1CQPXData"},
        {"nothing", "", prefix + "wrong version number. Should be 'V1.0CQPXData', but is "},
        {"other suffix", kEmptyBlock.substr(0, kEmptyBlock.size() - 13) + " endQPX ",
         prefix + "suffix ID. Expected 'endCQPXData', but read 'endQPX'."},
        {"malformed c2",
         " V1.0CQPXData  Order 1 vCoeff V1.0VectorDouble 0  c2 x c0 0 minMass 0 maxMass 0 bUse 0 "
         "endCQPXData ",
         prefix + "suffix ID. Expected 'endCQPXData', but read ''."},
        {"malformed order", " V1.0CQPXData  Order x vCoeff V1.0VectorDouble 0 ",
         "vector deserialization"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        // Set to true so that the version cases can show that the flag is cleared before the
        // exception leaves the reader.
        bool useQpx = true;
        try {
            deserializeFromStringQPX(in, useQpx);
            // ADD_FAILURE records the problem and lets the loop go on, whereas FAIL would return
            // and skip the remaining cases.
            ADD_FAILURE() << "no error: " << c.name;
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(testing::isTraced(error));
            EXPECT_EQ(c.error, error.what()) << c.name;
        }
        if (c.error.find("wrong version") != std::string::npos) {
            EXPECT_FALSE(useQpx) << c.name;
        }
    }
    // The member function also checks the version token, here when called on an object that
    // already holds values.
    CalibrationPolynomialQPX target({1}, 0, 0, 0, 0);
    EXPECT_THROW(target.Deserialize("V2.0CQPXData"), std::runtime_error);
}

TEST(QPXPolynomial, CopiesAndSetters) {
    const auto source =
        boost::make_shared<CalibrationPolynomialQPX>(std::vector<double>{1}, 1, 2, 3, 4);
    ICalibrationPolynomialQPXPtr copy = clone<ICalibrationPolynomialQPX>(source);
    copy->SetCoefficients({5, 6});
    copy->SetMinArg(-1);
    copy->SetMaxArg(1);
    EXPECT_EQ(std::vector<double>{1}, source->GetCoefficients());
    // The constructor's lower mass 3 isn't the argument minimum: that one is still 0 here, and the
    // -1 set on the copy hasn't reached the source.
    EXPECT_EQ(0, source->GetMinArg());
    EXPECT_EQ(1, copy->GetOrder());
    // A copy is owned anew: it hands out pointers to itself, not to the source.
    EXPECT_EQ(copy.get(), dynamic_cast<ICalibrationPolynomialQPX*>(copy->shared_from_this().get()));
    // shared_from_this returns a pointer to a base type, so it is cast back before the addresses
    // are compared.
    EXPECT_EQ(source.get(),
              dynamic_cast<CalibrationPolynomialQPX*>(source->shared_from_this().get()));
}

// Handlers are tried in order, so the runtime_error handler has to come first. If PlainException
// derived from that class, the first handler would take it and the test would fail.
TEST(PlainException, CarriesItsTextAsTheBaseKind) {
    try {
        throw PlainException("std::bad_alloc");
    } catch (const std::runtime_error&) {
        FAIL() << "not a runtime error";
    } catch (const std::exception& error) {
        EXPECT_STREQ("std::bad_alloc", error.what());
    }
}

}  // namespace
}  // namespace qorv::calibration
