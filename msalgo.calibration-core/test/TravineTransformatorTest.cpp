/*
 * Checks the linear and quadratic Travine calibration models, which take an index to a raw mass
 * through the physical constants, a raw mass to a mass through the functional constants, and back.
 * Each test builds its models with the travine helper and compares conversions with closed-form
 * values, with exact bits or with a long double reference root. The later tests cover equality,
 * cloning, the binary block and the text forms.
 */
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "ErrorKinds.hpp"
#include "ModelFixtures.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalLinear.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTravine.hpp"
#include "qorv/calibration/Transformation/MeasurementModeInfo.hpp"
#include "qorv/test/ErrorText.hpp"

namespace qorv::calibration::testing {
namespace {

using Transformation::CalibrationTransformatorTravineLinear;
using Transformation::CalibrationTransformatorTravineQuadratic;

constexpr const char* kComplexText =
    "complex valued solution in computation due to invalid calibration constants/value range";

// With the default physical constants raw = (index + 0) / 1, so index and raw mass coincide and a
// test sees the polynomial alone.
template <class Model>
boost::shared_ptr<Model> travine(double c0, double c1, double c2, double beginRawMass = 0.0,
                                 double measurementsPerRawMass = 1.0) {
    return boost::make_shared<Model>(
        Constants::createConstantsFunctionalTrap(c0, c1, c2),
        Constants::createConstantsPhysicalTrap(beginRawMass, measurementsPerRawMass));
}

TEST(TravineTransformator, QuadraticWithoutSquareTermIsTheLinearModel) {
    const auto linear = travine<CalibrationTransformatorTravineLinear>(12.5, 0.75, 0.0, 40.0, 8.0);
    const auto quadratic =
        travine<CalibrationTransformatorTravineQuadratic>(12.5, 0.75, 0.0, 40.0, 8.0);
    // Equality is exact, so with c2 = 0 the quadratic model must yield the same bits as the linear
    // one, below c0 = 12.5, at it and far above.
    for (const double x : {-30.0, 0.0, 12.5, 13.0, 100.25, 5000.0, 1.0e6}) {
        EXPECT_EQ(quadratic->MassToRaw(x), linear->MassToRaw(x)) << x;
        EXPECT_EQ(quadratic->RawToMass(x), linear->RawToMass(x)) << x;
        EXPECT_EQ(quadratic->MassToDIndex(x), linear->MassToDIndex(x)) << x;
        EXPECT_EQ(quadratic->DIndexToMass(x), linear->DIndexToMass(x)) << x;
    }
    // raw = (index + begin raw mass) / measurements per raw mass; mass = c0 + c1 raw.
    EXPECT_DOUBLE_EQ(linear->IndexToRaw(24), 8.0);
    EXPECT_DOUBLE_EQ(linear->IndexToMass(24), 12.5 + 0.75 * 8.0);
    EXPECT_DOUBLE_EQ(linear->MassToDIndex(12.5 + 0.75 * 8.0), 24.0);
}

// The root of c2 r^2 + c1 r + c0 = m nearest the linear solution, in long double.
long double referenceRaw(long double c0, long double c1, long double c2, long double m) {
    // Multiplying the root formula by its conjugate puts c1 + d in the denominator. With a small
    // c2 this avoids subtracting nearly equal numbers, and at c2 = 0 it reduces to (m - c0) / c1
    // instead of dividing by zero.
    const long double d = std::sqrt(c1 * c1 + 4 * c2 * (m - c0));
    return 2 * (m - c0) / (c1 + d);
}

TEST(TravineTransformator, QuadraticInverseMatchesTheReferenceRoot) {
    const double c0 = 10.0;
    const double c1 = 0.5;
    const double c2 = 1e-6;
    const auto model = travine<CalibrationTransformatorTravineQuadratic>(c0, c1, c2);
    // Masses run 10, 13.8, 19.006 and so on. At m = c0 the expected raw mass is 0, so the relative
    // tolerance vanishes and 1e-300 is all that is left.
    for (double m = c0; m < 1.0e4; m = m * 1.37 + 0.1) {
        const double raw = model->MassToRaw(m);
        const long double expected = referenceRaw(c0, c1, c2, m);
        EXPECT_NEAR(raw, static_cast<double>(expected),
                    4e-15 * std::fabs(static_cast<double>(expected)) + 1e-300)
            << m;
        EXPECT_NEAR(model->RawToMass(raw), m, 4e-15 * m) << m;
    }
}

TEST(TravineTransformator, QuadraticSolverCases) {
    const auto model = travine<CalibrationTransformatorTravineQuadratic>(0.0, 1.0, 0.1);
    const double root = model->MassToRaw(1.0);
    EXPECT_NEAR(root, (-1.0 + std::sqrt(1.4)) / 0.2, 1e-15);
    EXPECT_NEAR(model->RawToMass(root), 1.0, 1e-15);
    // Below c0 the mirrored curve r - 0.1 r^2 = -0.5 is solved; raw to mass does not mirror.
    const double below = model->MassToRaw(-0.5);
    // The root is (1 - sqrt(1.2)) / 0.2 = -0.4772, and the plain polynomial turns it into -0.4772
    // + 0.1 * 0.2277 = -0.4545, so this mass does not survive a round trip.
    EXPECT_GT(below, -0.48);
    EXPECT_LT(below, -0.47);
    EXPECT_GT(model->RawToMass(below), -0.46);
    EXPECT_LT(model->RawToMass(below), -0.45);

    const auto negativeSlope = travine<CalibrationTransformatorTravineQuadratic>(0.1, -1.0, 0.01);
    // The roots are about -0.1996 and 100.2; the one near the linear solution -0.2 is expected.
    EXPECT_GT(negativeSlope->MassToRaw(0.3), -0.2);
    EXPECT_LT(negativeSlope->MassToRaw(0.3), -0.19);

    const auto atC0 = travine<CalibrationTransformatorTravineQuadratic>(5.0, 0.0, 0.1);
    // With zero slope at m = c0 the reference formula is 0 / 0. The model returns NaN without
    // throwing, so a caller has to test for it.
    EXPECT_TRUE(std::isnan(atC0->MassToRaw(5.0)));
}

TEST(TravineTransformator, NegativeDiscriminantIsThePlainLogicError) {
    // The discriminant is 1 - 0.004 (m - 0.5): 0.802 at m = 50, giving a raw mass near 52.23, but
    // -2.998 at m = 1000. Real roots end at m = 250.5.
    const auto model = travine<CalibrationTransformatorTravineQuadratic>(0.5, 1.0, -0.001);
    EXPECT_GT(model->MassToRaw(50.0), 52.0);
    EXPECT_LT(model->MassToRaw(50.0), 53.0);
    try {
        model->MassToRaw(1000.0);
        FAIL() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), kComplexText);
        EXPECT_TRUE(isPlain(error));
    }
    EXPECT_THROW(model->MassToIndex(1000.0), std::logic_error);
    // The length decides the kind of error. With 99 masses the solver's logic_error reaches the
    // caller; the push_back below makes it 100, and the same bad mass then surfaces as a
    // runtime_error with a general text. Neither type derives from the other, so one handler does
    // not catch both.
    std::vector<double> masses(99, 50.0);
    masses.back() = 1000.0;
    std::vector<double> raws;
    EXPECT_THROW(model->MassToRaw(masses, raws), std::logic_error);
    masses.push_back(50.0);
    EXPECT_EQ(qorv::test::errorText<std::runtime_error>([&] { model->MassToRaw(masses, raws); }),
              "Transformation failed, most likely due to bad calibration constants.");
}

TEST(TravineTransformator, IntegerIndexRoundsHalfUpAndTruncatesTowardZero) {
    const auto model = travine<CalibrationTransformatorTravineLinear>(0.0, 1.0, 0.0);
    // Adding 0.5 and dropping the fraction gives -0.2 to 0, -1.2 to -1 and 3.0 to 3; rounding to
    // nearest would give -1 and -2 for the first two.
    EXPECT_EQ(model->MassToIndex(-0.7), 0);
    EXPECT_EQ(model->MassToIndex(-1.7), -1);
    EXPECT_EQ(model->MassToIndex(2.5), 3);
}

TEST(TravineTransformator, EqualityIgnoresOffsetAndTellsTheModelsApart) {
    const auto a = travine<CalibrationTransformatorTravineLinear>(1.0, 2.0, 0.0, 3.0, 4.0);
    const auto b = travine<CalibrationTransformatorTravineLinear>(1.0, 2.0, 0.0, 3.0, 4.0);
    b->SetIndexOffset(7.0);
    EXPECT_TRUE(a->IsEqual(b));
    EXPECT_FALSE(
        a->IsEqual(travine<CalibrationTransformatorTravineLinear>(1.0, 2.5, 0.0, 3.0, 4.0)));
    // All five constants agree here, so the model class alone makes the two unequal.
    EXPECT_FALSE(
        a->IsEqual(travine<CalibrationTransformatorTravineQuadratic>(1.0, 2.0, 0.0, 3.0, 4.0)));
    const auto copy = a->Clone();
    ASSERT_NE(dynamic_cast<CalibrationTransformatorTravineLinear*>(copy.get()), nullptr);
    EXPECT_EQ(a->GetCalibrationType(), 2);
    EXPECT_EQ(a->GetFunctionalDegree(), 1);
    EXPECT_EQ(travine<CalibrationTransformatorTravineQuadratic>(1, 2, 3)->GetFunctionalDegree(), 2);
}

TEST(TravineTransformator, QuadraticModelRefusesConstantsWithoutTheQuadraticView) {
    const auto model = travine<CalibrationTransformatorTravineQuadratic>(1.0, 2.0, 0.5);
    try {
        model->SetFunctionalConstants(
            boost::make_shared<Constants::CalibrationConstantsFunctionalLinear>(1.0, 2.0));
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_TRUE(isTraced(error));
    }
}

TEST(TravineTransformator, LegacyBlockIsFiveDoublesAppended) {
    const auto model = travine<CalibrationTransformatorTravineQuadratic>(1.5, -2.5, 3.5, 4.5, 5.5);
    model->SetIndexOffset(9.0);
    std::vector<unsigned char> blob;
    model->SerializeToBlob(blob);
    model->SerializeToBlob(blob);
    // Two calls append 5 * 8 = 40 bytes each. The order is c0, c1, c2, begin raw mass,
    // measurements per raw mass; the index offset of 9 set above has no place in the block.
    ASSERT_EQ(blob.size(), 80u);
    const double expected[] = {1.5, -2.5, 3.5, 4.5, 5.5};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(doubleAt(blob, 8 * i), expected[i]);
    }
    EXPECT_TRUE(std::equal(blob.begin(), blob.begin() + 40, blob.begin() + 40));
    EXPECT_EQ(model->GetBlobType(), 4097);
    model->SetMeasurementModeInfo(Transformation::createMeasurementModeInfo(2, 0, 0, 0));
    EXPECT_EQ(model->GetBlobType(), 4097);
}

std::string serialized(const ICalibrationConstantsFunctionalPtr& functional) {
    std::string text;
    // The cast to a reference throws std::bad_cast if the constants lack the serialization
    // interface, so a null pointer is not used by mistake.
    dynamic_cast<const ICalibrationSerializationConstants&>(*functional).Serialize(text);
    return text;
}

std::string serialized(const ICalibrationConstantsPhysicalPtr& physical) {
    std::string text;
    dynamic_cast<const ICalibrationSerializationConstants&>(*physical).Serialize(text);
    return text;
}

TEST(TravineTransformator, DataTextHoldsTheConstantsAndCalibModeTwice) {
    const auto model = travine<CalibrationTransformatorTravineLinear>(1.5, 2.5, 0.0, 4.5, 5.5);
    model->SetCalibMode(3);
    const std::string once = std::string("V3.0CTravineCalibrationConstants ") +
                             serialized(model->GetFunctionalConstants()) +
                             serialized(model->GetPhysicalConstants()) + "3 ";
    // The text already present must survive, since serialization appends. After the two copies,
    // each ending in a space, one more space follows.
    std::string text = "front ";
    model->SerializeDataToString(text);
    EXPECT_EQ(text, "front " + once + once + " ");
    EXPECT_EQ(model->GetSerializationPraefix(), "V3.0CTravineCalibrationConstants");
}

TEST(TravineTransformator, TextFormEndsWithTheIndexOffset) {
    const auto model = travine<CalibrationTransformatorTravineQuadratic>(1.0, 2.0, 0.5, 3.0, 4.0);
    model->SetIndexOffset(2.5);
    const std::string text = model->ToString();
    const std::string head =
        "CalibrationTransformatorTravineQuadratic[ V3.0CTravineCalibrationConstants\n";
    EXPECT_EQ(text, head + model->GetFunctionalConstants()->ToString() +
                        model->GetPhysicalConstants()->ToString() + "\tIndex offset[2.5] ] \n");
}

}  // namespace
}  // namespace qorv::calibration::testing
