/*
 * Checks the linear and the quadratic FTMS calibration: conversions between index, raw frequency
 * and mass, then texts, legacy block, copies and equality. Two helpers build the models from
 * functional constants, which give the mass law, and physical constants, which give the frequency
 * window and the number of points. An index leads to a raw value that falls as the index grows,
 * and the raw value leads to a mass through a polynomial in the reciprocal mass. The quadratic
 * solver is also run alone against a separately written formula. Error cases compare the message
 * as well as the type.
 */
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "ErrorKinds.hpp"
#include "ModelFixtures.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorFTMS.hpp"
#include "qorv/test/ErrorText.hpp"

namespace qorv::calibration::testing {
namespace {

using Transformation::CalibrationTransformatorFTMS04;
using Transformation::CalibrationTransformatorFTMS15;

// Valid indices run from 0 to 999. In the default mode of the helpers they cover 1.0e6 down to
// 5.0e4 with both ends included, a step of 9.5e5 / 999, or about 951.
constexpr int kSize = 1000;
constexpr double kFreqLow = 5.0e4;
constexpr double kFreqWidth = 9.5e5;
// Numerator of the mass law: without the other terms, mass 200 gives the raw value 1.0e8 / 200 =
// 5.0e5.
constexpr double kFreqHigh = 1.0e8;

// Each call makes fresh constants, so a test that changes its model does not affect another.
boost::shared_ptr<CalibrationTransformatorFTMS04> ftms04(double beta = 0.0, int mode = 0,
                                                         int rawMode = 0) {
    return boost::make_shared<CalibrationTransformatorFTMS04>(
        Constants::createConstantsFunctionalFtms04(beta, kFreqHigh, mode, rawMode),
        Constants::createConstantsPhysicalFtms(kFreqLow, kFreqWidth, kSize));
}

// With x = 1 / mass the model is raw = alpha x^2 + freqHigh x + beta. Beta is added here but
// subtracted in the linear model, so equal physics needs opposite signs.
boost::shared_ptr<CalibrationTransformatorFTMS15> ftms15(double alpha, double beta,
                                                         double freqHigh = kFreqHigh,
                                                         int mode = 1) {
    return boost::make_shared<CalibrationTransformatorFTMS15>(
        Constants::createConstantsFunctionalFtms1356(alpha, beta, freqHigh, mode, 0),
        Constants::createConstantsPhysicalFtms(kFreqLow, kFreqWidth, kSize));
}

TEST(FtmsTransformator, IndicesStayInsideTheSpectrum) {
    // Both models go through the same checks by way of the common interface, since the limits
    // belong to the index axis and not to the mass law.
    for (const ICalibrationTransformatorPtr& model :
         {ICalibrationTransformatorPtr(ftms04()),
          ICalibrationTransformatorPtr(ftms15(2e3, 10.0))}) {
        EXPECT_EQ(model->IndexToMass(kSize), model->IndexToMass(kSize - 1));
        EXPECT_EQ(model->IndexToMass(kSize + 50), model->IndexToMass(kSize - 1));
        EXPECT_EQ(model->IndexToMass(-3), model->IndexToMass(0));
        EXPECT_EQ(model->DIndexToMass(-0.5), model->IndexToMass(0));
        EXPECT_EQ(model->IndexToRaw(kSize), model->IndexToRaw(kSize - 1));
        // Index 0 is the highest frequency, the lowest mass.
        EXPECT_LT(model->IndexToMass(0), model->IndexToMass(kSize - 1));
        // Mass 1 gives a raw value near 1.0e8, far above the window's top of 1.0e6, so it lands on
        // index 0. Mass 1.0e6 gives about 100, below the window, and lands on the last index.
        EXPECT_EQ(model->MassToDIndex(1.0), 0.0);
        EXPECT_EQ(model->MassToDIndex(1.0e6), kSize - 1.0);
        EXPECT_EQ(model->MassToIndex(1.0e6), kSize - 1);
        EXPECT_EQ(model->RawToDIndex(2.0 * kFreqWidth), 0.0);
        EXPECT_EQ(model->RawToIndex(0.0), kSize - 1);
        std::vector<double> range;
        // Both ends of the range are included, so -2 to 1 gives four masses. The two negative
        // indices are not skipped; they repeat the mass of index 0.
        model->IndexRangeToMass(-2, 1, range);
        ASSERT_EQ(range.size(), 4u);
        EXPECT_EQ(range[0], model->IndexToMass(0));
        EXPECT_EQ(range[1], model->IndexToMass(0));
        EXPECT_EQ(range[3], model->IndexToMass(1));
        for (const std::int32_t i : {0, 1, 17, 500, kSize - 1}) {
            EXPECT_NEAR(model->RawToDIndex(model->IndexToRaw(i)), i, 1e-9);
            EXPECT_NEAR(model->MassToDIndex(model->IndexToMass(i)), i, 1e-7);
        }
        // The integer index is the nearest one: truncation would turn 10.6 into 10.
        EXPECT_EQ(model->RawToIndex(model->DIndexToRaw(10.6)), 11);
        EXPECT_EQ(model->RawToIndex(model->DIndexToRaw(10.4)), 10);
    }
}

TEST(FtmsTransformator, LinearModelInTheReciprocalMass) {
    const auto model = ftms04(25.0);
    // raw = freqHigh / m - beta; index 0 at freq low + freq width.
    EXPECT_DOUBLE_EQ(model->MassToRaw(200.0), kFreqHigh / 200.0 - 25.0);
    EXPECT_DOUBLE_EQ(model->RawToMass(kFreqHigh / 200.0 - 25.0), 200.0);
    EXPECT_DOUBLE_EQ(model->IndexToRaw(0), kFreqLow + kFreqWidth);
    EXPECT_DOUBLE_EQ(model->IndexToRaw(kSize - 1), kFreqLow);
}

TEST(FtmsTransformator, QuadraticWithoutSquareTermIsTheLinearModel) {
    // Opposite signs of beta describe the same law, raw = 1.0e8 / m + 12, because the linear model
    // subtracts its beta.
    const auto linear = ftms04(-12.0);
    const auto quadratic = ftms15(0.0, 12.0);
    for (const double raw : {6.0e4, 2.0e5, 1.0e6}) {
        EXPECT_DOUBLE_EQ(quadratic->RawToMass(raw), linear->RawToMass(raw));
        EXPECT_DOUBLE_EQ(quadratic->RawToMass(raw), kFreqHigh / (raw - 12.0));
    }
    for (const std::int32_t i : {0, 400, kSize - 1}) {
        EXPECT_DOUBLE_EQ(quadratic->IndexToMass(i), linear->IndexToMass(i));
    }
}

TEST(FtmsTransformator, QuadraticModelIsContinuedBeyondItsVertex) {
    // p(x) = -1e10 x^2 + 1e8 x has its vertex at x = 0.005 (200 Da), value 2.5e5.
    const auto model = ftms15(-1.0e10, 0.0);
    double previous = -1.0;
    // The steps cross the vertex value 2.5e5. Above it the plain parabola has no real solution and
    // a square root would give NaN, so finite and still rising reciprocal masses show that the
    // continuation is in use.
    for (double raw = 1.0e4; raw <= 1.0e6; raw *= 1.25) {
        const double x = 1.0 / model->RawToMass(raw);
        EXPECT_TRUE(std::isfinite(x)) << raw;
        EXPECT_GT(x, previous) << raw;
        previous = x;
    }
    // Below the vertex value the ordinary branch applies: raw 1.0e5 gives x of about 0.001127, a
    // mass near 887, and the forward conversion must lead back.
    const double below = model->RawToMass(1.0e5);
    EXPECT_NEAR(model->MassToRaw(below), 1.0e5, 1e-6);
}

// p(x) = a x^2 + b x + c made increasing everywhere: p on its rising side of the vertex, the
// point reflection of p through the vertex on the other side.
long double continuedQuadratic(long double a, long double b, long double c, long double x) {
    // Works in long double, so on platforms where that type is wider than double the reference
    // adds less rounding error than the solver under test.
    const auto p = [&](long double t) { return (a * t + b) * t + c; };
    // Needs a nonzero square term. For a = 0.5, b = 3, c = 2 the vertex is at -3 with value -2.5;
    // x = -4 lies on the falling side, its mirror point -2 has p = -2, and the result is 2 * -2.5
    // + 2 = -3, below the vertex value as required.
    const long double vertex = -b / (2 * a);
    const bool rising = a > 0 ? x >= vertex : x <= vertex;
    return rising ? p(x) : 2 * p(vertex) - p(2 * vertex - x);
}

TEST(FtmsTransformator, QuadraticSolverInvertsTheContinuedParabolaForEverySignOfItsTerms) {
    for (const double a : {0.5, -0.5}) {
        for (const double b : {3.0, -3.0}) {
            const double c = 2.0;
            // Starts below every finite solution, so the first step of the loop passes the rising
            // check.
            double previous = -HUGE_VAL;
            // Raw values on both sides of the vertex value 2 - 9 / (4 a), so through every branch.
            for (double raw = -40.0; raw <= 40.0; raw += 0.37) {
                // The solver takes the coefficients from the constant term upwards, the reverse of
                // the order in continuedQuadratic.
                const double x =
                    Transformation::solveFlippedContinuedQuadraticEquation(c, b, a, raw);
                EXPECT_NEAR(static_cast<double>(continuedQuadratic(a, b, c, x)), raw,
                            1e-12 * (1.0 + std::fabs(raw)))
                    << "a " << a << " b " << b << " raw " << raw;
                EXPECT_GT(x, previous) << "a " << a << " b " << b << " raw " << raw;
                previous = x;
            }
        }
    }
}

TEST(FtmsTransformator, ConstantPolynomialFailsSeriallyAndInParallel) {
    // With alpha and freqHigh both 0 the polynomial is the constant 10, so no mass belongs to any
    // raw value.
    const auto model = ftms15(0.0, 10.0, 0.0);
    // With 99 values the solver's own message comes through.
    std::vector<double> raws(99, 1.0e5);
    std::vector<double> masses;
    try {
        model->RawToMass(raws, masses);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Polynomial is constant.");
        EXPECT_TRUE(isTraced(error));
    }
    // The hundredth value changes the path: the same failure is now reported with the general text
    // of the parallel form.
    raws.push_back(1.0e5);
    EXPECT_EQ(qorv::test::errorText<std::runtime_error>([&] { model->RawToMass(raws, masses); }),
              "Transformation failed, most likely due to bad calibration constants.");
}

TEST(FtmsTransformator, PhysicalConstantsFollowTheFunctionalModes) {
    // Both modes are given to the functional constants alone; the physical constants must report
    // them too.
    const auto model = ftms04(0.0, 4, 1);
    const auto physical = boost::dynamic_pointer_cast<ICalibrationConstantsPhysicalFTMS>(
        model->GetPhysicalConstants());
    ASSERT_TRUE(physical);
    EXPECT_EQ(physical->GetCalibMode(), 4);
    EXPECT_EQ(physical->GetFtmsRawMode(), 1);
    // Raw mode 1: freq low counts as 0, so index 0 is at freq width; mode 4 divides by size.
    EXPECT_DOUBLE_EQ(model->IndexToRaw(0), kFreqWidth);
    // Mode 4 gives a step of 9.5e5 / 1000 = 950, so index 1 is at 949050. The default mode divides
    // by 999 and reaches the lower end exactly.
    EXPECT_DOUBLE_EQ(model->IndexToRaw(1), kFreqWidth - kFreqWidth / kSize);
    EXPECT_EQ(model->GetFtmsRawMode(), 1);
    // The setter keeps any number without a range check.
    model->SetFtmsRawMode(7);
    EXPECT_EQ(model->GetFtmsRawMode(), 7);

    // Icr mode 2: raw = index + index offset.
    const auto mode2 = ftms04(0.0, 2);
    mode2->SetIndexOffset(3.0);
    EXPECT_DOUBLE_EQ(mode2->IndexToRaw(10), 13.0);
}

std::string serialized(const ICloneable& constants) {
    std::string text;
    dynamic_cast<const ICalibrationSerializationConstants&>(constants).Serialize(text);
    return text;
}

TEST(FtmsTransformator, DataTextsHoldTheConstantsTwice) {
    const auto linear = ftms04(25.0, 4);
    // Functional constants come before physical ones, with the prefix leading each of the two
    // copies. The initial "x" in the string shows that the text is appended.
    const std::string once = std::string("V3.0CICRCalibrationConstants ") +
                             serialized(*linear->GetFunctionalConstants()) +
                             serialized(*linear->GetPhysicalConstants());
    std::string text = "x";
    linear->SerializeDataToString(text);
    EXPECT_EQ(text, "x" + once + once + " ");

    const auto quadratic = ftms15(0.125, 10.0 / 3.0, kFreqHigh, 5);
    std::ostringstream values;
    // At this precision 10.0 / 3.0 shows whether enough digits are written; the stream default of
    // six would give 3.33333.
    values.precision(18);
    values << "V3.0CICRCalibrationConstants " << 0.125 << ' ' << 10.0 / 3.0 << ' ' << kFreqHigh
           << " 0 " << kSize << " 5 0 " << kFreqLow << ' ' << kFreqWidth << ' ';
    text = "y";
    quadratic->SerializeDataToString(text);
    EXPECT_EQ(text, "y" + values.str() + values.str() + " ");
    EXPECT_EQ(quadratic->GetSerializationPraefix(), "V3.0CICRCalibrationConstants");
}

TEST(FtmsTransformator, TextFormBlobTypeAndEquality) {
    const auto linear = ftms04();
    const std::string text = linear->ToString();
    EXPECT_EQ(text, "CalibrationTransformatorFTMS04[ V3.0CICRCalibrationConstants\n" +
                        linear->GetFunctionalConstants()->ToString() +
                        linear->GetPhysicalConstants()->ToString() + "\tIndex offset[0] \n] \n");
    EXPECT_EQ(linear->GetBlobType(), 257);
    EXPECT_EQ(ftms15(1.0, 2.0)->GetBlobType(), 257);
    // The argument is a separate object, so equality compares contents and not identity.
    EXPECT_TRUE(linear->IsEqual(ftms04()));
    // With alpha and beta 0 both models convert mass to raw alike, yet a different model type does
    // not count as equal.
    EXPECT_FALSE(linear->IsEqual(ftms15(0.0, 0.0)));
    EXPECT_EQ(linear->GetCalibrationType(), 3);
}

TEST(FtmsTransformator, QuadraticFlagIsAPlainPropertyKeptByCopies) {
    const auto model = ftms15(1.0, 2.0);
    // The flag stays false although alpha is 1.0: it is not derived from the square term.
    EXPECT_FALSE(model->GetQuadraticFlag());
    model->SetQuadraticFlag(true);
    const std::unique_ptr<ICloneable> copy = model->Clone();
    ASSERT_NE(dynamic_cast<CalibrationTransformatorFTMS15*>(copy.get()), nullptr);
    EXPECT_TRUE(dynamic_cast<CalibrationTransformatorFTMS15&>(*copy).GetQuadraticFlag());
}

TEST(FtmsTransformator, LegacyBlockLayout) {
    // One byte stands before the block, hence the "1 +" in the offsets below.
    std::vector<unsigned char> blob{0x11};
    ftms04(25.0, 4, 1)->SerializeToBlob(blob);
    // The block is 56 packed bytes: a 32-bit mode, three doubles from 4, three 32-bit integers
    // from 28 and two doubles from 40. The doubles at 4, 12 and 20 are unaligned.
    ASSERT_EQ(blob.size(), 57u);
    EXPECT_EQ(int32At(blob, 1 + 0), 4);
    EXPECT_EQ(doubleAt(blob, 1 + 4), 0.0);
    EXPECT_EQ(doubleAt(blob, 1 + 12), 25.0);
    EXPECT_EQ(doubleAt(blob, 1 + 20), kFreqHigh);
    EXPECT_EQ(int32At(blob, 1 + 28), 0);
    EXPECT_EQ(int32At(blob, 1 + 32), kSize);
    EXPECT_EQ(int32At(blob, 1 + 36), 1);
    EXPECT_EQ(doubleAt(blob, 1 + 40), kFreqLow);
    EXPECT_EQ(doubleAt(blob, 1 + 48), kFreqWidth);

    // Mode 3 constants set their quadratic flag; the table builders make FTMS15 of them.
    std::vector<unsigned char> quadratic;
    ftms15(0.5, 2.0, kFreqHigh, 3)->SerializeToBlob(quadratic);
    ASSERT_EQ(quadratic.size(), 56u);
    EXPECT_EQ(int32At(quadratic, 0), 3);
    EXPECT_EQ(doubleAt(quadratic, 4), 0.5);
    EXPECT_EQ(int32At(quadratic, 28), 1);

    // An FTMS04 model accepts FTMS1356 constants when it is built; the mismatch shows when the
    // block is written, and the blob stays empty.
    const auto mixed = boost::make_shared<CalibrationTransformatorFTMS04>(
        Constants::createConstantsFunctionalFtms1356(0.5, 2.0, kFreqHigh, 1, 0),
        Constants::createConstantsPhysicalFtms(kFreqLow, kFreqWidth, kSize));
    std::vector<unsigned char> none;
    EXPECT_EQ(qorv::test::errorText<std::runtime_error>([&] { mixed->SerializeToBlob(none); }),
              "CalibrationTransformatorFTMS04::SerializeToBlob: expected functional "
              "constants to be of type ICalibrationConstantsFunctionalFTMS04. Dynamic cast "
              "failed.");
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace qorv::calibration::testing
