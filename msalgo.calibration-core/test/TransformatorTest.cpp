/*
 * Tests the conversions between index, raw value and mass that a transformator builds from two
 * sets of constants: the physical ones link index and raw, the functional ones link raw and mass.
 * The constants are cloned on the way in and out, and the conversions run on coefficients taken
 * from them, so several tests check when stored constants and coefficients change together and
 * when they do not. Further tests cover index offset, equality, cloning, width windows and the
 * vector forms. Small test models with easily worked numbers stand behind the fixture.
 */
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "PlainCalibrationConstants.hpp"
#include "TestModels.hpp"
#include "qorv/calibration/Clone.hpp"
#include "qorv/test/ErrorText.hpp"

namespace qorv::calibration::testing {
namespace {

// C0 = 10, C1 = 4, C2 = 1 (raw 18 is mass 4); raw = index * 2 + 2, so index 8 is raw 18.
class TransformatorTest : public ::testing::Test {
  protected:
    // Must stay declared before model, whose initializer reads it; members are initialized in
    // declaration order.
    Coefficients coefficients{10.0, 4.0, 1.0};
    boost::shared_ptr<QuadraticTestModel> model = boost::make_shared<QuadraticTestModel>(
        plainFunctional(coefficients), plainPhysical(2.0, 2.0));
};

// Going from index to mass passes through raw: index 8 gives raw 8 * 2 + 2 = 18, which is mass 4.
// The inverse calls take the same path backwards.
TEST_F(TransformatorTest, ComposesRawMassAndRawIndexPolicies) {
    EXPECT_EQ(18.0, model->IndexToRaw(8));
    EXPECT_EQ(4.0, model->IndexToMass(8));
    EXPECT_EQ(4.0, model->DIndexToMass(8.0));
    EXPECT_EQ(8.0, model->MassToDIndex(4.0));
    EXPECT_EQ(8, model->MassToIndex(4.0));
    EXPECT_EQ(18.0, model->MassToRaw(4.0));
    EXPECT_EQ(4.0, model->RawToMass(18.0));
    EXPECT_EQ(8.0, model->RawToDIndex(18.0));
    EXPECT_EQ(8, model->RawToIndex(18.0));
    // Fractional index 2.5 rounds up, -0.7 goes to 0, -1.7 to -1.
    EXPECT_EQ(3, model->RawToIndex(7.0));
    // These results match adding 0.5 and cutting towards zero: -0.7 + 0.5 = -0.2 gives 0, and -1.7
    // + 0.5 = -1.2 gives -1. Rounding to the nearest integer would give -1 and -2 instead.
    EXPECT_EQ(0, model->RawToIndex(0.6));
    EXPECT_EQ(-1, model->RawToIndex(-1.4));
}

TEST_F(TransformatorTest, WithoutPhysicalConstantsRawEqualsIndex) {
    const QuadraticTestModel bare(plainFunctional(coefficients), nullptr);
    EXPECT_EQ(7.5, bare.DIndexToRaw(7.5));
    EXPECT_EQ(7.5, bare.RawToDIndex(7.5));
    EXPECT_EQ(0.0, bare.GetIndexOffset());
    EXPECT_FALSE(bare.GetPhysicalConstants());
}

TEST_F(TransformatorTest, IndexOffsetAndItsAssimilation) {
    model->SetIndexOffset(2.0);
    // The offset is added to the index before scaling: (1 + 2) * 2 + 2 = 8.
    EXPECT_EQ(3.0 * 2.0 + 2.0, model->DIndexToRaw(1.0));
    model->AssimilateIndexOffset();
    EXPECT_EQ(0.0, model->GetIndexOffset());
    // Assimilation moves the offset into the constants, so the same index still gives raw 8 with
    // the offset back at zero. If the offset were merely cleared, index 1 would give 4.
    EXPECT_EQ(8.0, model->DIndexToRaw(1.0));
    const auto functional =
        boost::dynamic_pointer_cast<PlainFunctional>(model->GetFunctionalConstants());
    // The functional constants are told the offset as well, not just the physical ones.
    EXPECT_EQ(2.0, functional->assimilated());
}

TEST_F(TransformatorTest, AdaptRawOffsetRefreshesA0) {
    model->AdaptRawOffset(5.0, 0.0);
    // Index 0 gave raw 2 before the call, so the conversion is seen to use the new value at once.
    EXPECT_EQ(5.0, model->DIndexToRaw(0.0));
}

TEST_F(TransformatorTest, ConstantsAreClonedInAndOut) {
    const auto given = boost::make_shared<PlainPhysical>(2.0, 2.0);
    QuadraticTestModel own(plainFunctional(coefficients), given);
    const auto handedOut = own.GetPhysicalConstants();
    EXPECT_NE(given.get(), handedOut.get());
    // Each call hands out a new clone. The first is still held here, so the second cannot reappear
    // at its address and the comparison is meaningful.
    EXPECT_NE(handedOut.get(), own.GetPhysicalConstants().get());
    // Changing either outside object must not reach the model, so index 8 stays at raw 18.
    handedOut->AssimilateIndexOffset(100.0);
    given->AssimilateIndexOffset(100.0);
    EXPECT_EQ(18.0, own.IndexToRaw(8));
}

TEST_F(TransformatorTest, EmptyPointersKeepConstantsButClearModeInfo) {
    // A null pointer is ignored by these two setters, whereas for the measurement mode info below
    // it removes what was set.
    model->SetFunctionalConstants(nullptr);
    model->SetPhysicalConstants(nullptr);
    EXPECT_EQ(4.0, model->IndexToMass(8));
    EXPECT_TRUE(model->GetFunctionalConstants());

    model->SetMeasurementModeInfo(boost::make_shared<PlainModeInfo>(1));
    ASSERT_TRUE(model->GetMeasurementModeInfo());
    EXPECT_EQ(1, model->GetMeasurementModeInfo()->GetPolarity());
    model->SetMeasurementModeInfo(nullptr);
    EXPECT_FALSE(model->GetMeasurementModeInfo());
}

// The setters store the new constants before they find that no coefficients can be taken from
// them. After the exception the model therefore reports the new constants' type while still
// converting with the old coefficients, and a caller that catches the error must not expect the
// former constants back.
TEST_F(TransformatorTest, RejectedConstantsStayStoredWithTheOldCoefficients) {
    EXPECT_THROW(model->SetFunctionalConstants(boost::make_shared<ViewlessFunctional>()),
                 std::invalid_argument);
    EXPECT_EQ(0, model->GetCalibrationType());  // the viewless constants' type
    EXPECT_EQ(4.0, model->IndexToMass(8));
    EXPECT_THROW(model->SetPhysicalConstants(boost::make_shared<ViewlessPhysical>()),
                 std::invalid_argument);
    EXPECT_EQ(18.0, model->IndexToRaw(8));
}

TEST_F(TransformatorTest, ForwardsTypeAndCalibModeToTheFunctionalConstants) {
    const QuadraticTestModel typed(plainFunctional(coefficients, 12), nullptr);
    EXPECT_EQ(12, typed.GetCalibrationType());
    model->SetCalibMode(3);
    EXPECT_EQ(3, model->GetCalibMode());
}

TEST_F(TransformatorTest, OperationsNeedingMissingConstantsRaise) {
    QuadraticTestModel empty(nullptr, nullptr);
    // EXPECT_THROW also accepts derived exceptions, and std::invalid_argument derives from
    // std::logic_error. The first three checks are therefore looser than the last, which insists
    // on the derived type.
    EXPECT_THROW(empty.GetCalibrationType(), std::logic_error);
    EXPECT_THROW(empty.GetCalibMode(), std::logic_error);
    EXPECT_THROW(empty.AdaptRawOffset(1.0, 2.0), std::logic_error);
    EXPECT_THROW(empty.AssimilateIndexOffset(), std::invalid_argument);
}

TEST_F(TransformatorTest, EqualityComparesClassAndConstantsOnly) {
    // The call has to be qualified because the variable of the same name already hides the
    // function in its own initializer.
    auto clone = calibration::clone<ICalibrationTransformator>(model);
    EXPECT_FALSE(model->IsEqual(nullptr));
    auto other = boost::make_shared<QuadraticTestModel>(plainFunctional(coefficients),
                                                        plainPhysical(2.0, 2.0));
    // Index offset and mode info are set on one side only, to show that neither counts in the
    // comparison.
    other->SetIndexOffset(3.0);
    other->SetMeasurementModeInfo(boost::make_shared<PlainModeInfo>(0));
    EXPECT_TRUE(model->IsEqual(other));
    // IsEqual takes a shared pointer, so ownership is released into a temporary one; the clone is
    // gone after this statement.
    EXPECT_TRUE(model->IsEqual(ICalibrationTransformatorPtr(clone.release())));

    // The constants are the same as the model's, so only the class can make the two unequal.
    const auto linear =
        boost::make_shared<LinearTestModel>(plainFunctional(coefficients), plainPhysical(2.0, 2.0));
    EXPECT_FALSE(model->IsEqual(linear));
    const auto different = boost::make_shared<QuadraticTestModel>(plainFunctional({10.0, 4.0, 2.0}),
                                                                  plainPhysical(2.0, 2.0));
    EXPECT_FALSE(model->IsEqual(different));
    // Missing physical constants on one side also make the two unequal.
    const auto unset =
        boost::make_shared<QuadraticTestModel>(plainFunctional(coefficients), nullptr);
    EXPECT_FALSE(model->IsEqual(unset));
}

TEST_F(TransformatorTest, CloneIsIndependentAndComplete) {
    model->SetIndexOffset(1.5);
    model->SetMeasurementModeInfo(boost::make_shared<PlainModeInfo>(1));
    const auto copy = calibration::clone<ICalibrationTransformator>(model);
    EXPECT_EQ(1.5, copy->GetIndexOffset());
    EXPECT_TRUE(copy->GetMeasurementModeInfo());
    EXPECT_EQ(model->DIndexToMass(3.25), copy->DIndexToMass(3.25));
    // Changed after cloning, so a copy that shared the offset would now report 0 instead of 1.5.
    model->SetIndexOffset(0.0);
    EXPECT_EQ(1.5, copy->GetIndexOffset());
}

TEST_F(TransformatorTest, IndexWidthWindowStartsAtIndexZero) {
    // Mass 4 is index 8; a window of 4 indices there is [6, 10]; near 0 it moves to [0, 4].
    EXPECT_DOUBLE_EQ(std::abs(model->DIndexToMass(10.0) - model->DIndexToMass(6.0)),
                     model->IndexWidthToMassWidth(4.0, 4.0));
    // Centred on index 1 the window would be [-1, 3]. It is shifted rather than cut, which keeps
    // its full width of 4 indices; cutting would leave [0, 3] and a smaller mass width.
    const double massAtIndexOne = model->DIndexToMass(1.0);
    EXPECT_DOUBLE_EQ(std::abs(model->DIndexToMass(4.0) - model->DIndexToMass(0.0)),
                     model->IndexWidthToMassWidth(massAtIndexOne, 4.0));
}

// Mass 4 with width 2 gives the window [3, 5]. Half a unit above the mass of index 0 it would
// start half a unit below that mass, so it is shifted up to begin there and keeps its width of 2.
TEST_F(TransformatorTest, MassWidthWindowStartsAtTheMassOfIndexZero) {
    const double massZero = model->IndexToMass(0);
    EXPECT_DOUBLE_EQ(std::abs(model->MassToDIndex(5.0) - model->MassToDIndex(3.0)),
                     model->MassWidthToIndexWidth(4.0, 2.0));
    EXPECT_DOUBLE_EQ(std::abs(model->MassToDIndex(massZero + 2.0) - model->MassToDIndex(massZero)),
                     model->MassWidthToIndexWidth(massZero + 0.5, 2.0));
}

// Both ends belong to the range, so 5 to 5 gives one mass and -2 to 1 gives four. Negative indices
// are allowed, and earlier contents of the destination are replaced, not appended to.
TEST_F(TransformatorTest, IndexRangeToMassCoversFirstToLast) {
    std::vector<double> masses;
    model->IndexRangeToMass(5, 5, masses);
    ASSERT_EQ(1u, masses.size());
    EXPECT_EQ(model->IndexToMass(5), masses[0]);
    model->IndexRangeToMass(-2, 1, masses);
    EXPECT_EQ((std::vector<double>{model->IndexToMass(-2), model->IndexToMass(-1),
                                   model->IndexToMass(0), model->IndexToMass(1)}),
              masses);
    EXPECT_EQ(qorv::test::errorText<std::invalid_argument>(
                  [&] { model->IndexRangeToMass(5, 4, masses); }),
              "Qorv::DLM::Functors::RangeTransformation(TTransformationFunctor transFunctor, "
              "boost::int32_t first, boost::int32_t last, TDest & dest): invalid transformation: "
              "range invalid: last < first with last = 4 and first = 5");
    // The refused call leaves the four masses from the call before in place.
    EXPECT_EQ(4u, masses.size());
}

TEST_F(TransformatorTest, EveryVectorFormMatchesItsOneValueForm) {
    const std::vector<double> values{-3.0, 0.0, 0.25, 4.0, 18.0, 1234.5};
    const std::vector<std::int32_t> indices{-3, 0, 1, 8, 1000};
    std::vector<double> out;
    std::vector<std::int32_t> intOut;
    // Compares exactly, without tolerance, so both forms must give the same double, and a NaN
    // result would fail because it does not equal itself. A size mismatch ends only this lambda,
    // and the test goes on with the next conversion.
    const auto expectEach = [&](auto oneValue, const auto& in, const auto& got) {
        ASSERT_EQ(in.size(), got.size());
        for (std::size_t i = 0; i < in.size(); ++i) {
            EXPECT_EQ(oneValue(in[i]), got[i]) << "element " << i;
        }
    };
    const ICalibrationTransformator& t = *model;
    // The output vectors are reused from call to call, so the size check also shows that each call
    // fits the vector to its input, as when the length goes from six values to five indices.
    t.MassToRaw(values, out);
    expectEach([&](double v) { return t.MassToRaw(v); }, values, out);
    t.RawToMass(values, out);
    expectEach([&](double v) { return t.RawToMass(v); }, values, out);
    t.MassToDIndex(values, out);
    expectEach([&](double v) { return t.MassToDIndex(v); }, values, out);
    t.DIndexToMass(values, out);
    expectEach([&](double v) { return t.DIndexToMass(v); }, values, out);
    t.DIndexToRaw(values, out);
    expectEach([&](double v) { return t.DIndexToRaw(v); }, values, out);
    t.RawToDIndex(values, out);
    expectEach([&](double v) { return t.RawToDIndex(v); }, values, out);
    t.MassToIndex(values, intOut);
    expectEach([&](double v) { return t.MassToIndex(v); }, values, intOut);
    t.RawToIndex(values, intOut);
    expectEach([&](double v) { return t.RawToIndex(v); }, values, intOut);
    t.IndexToMass(indices, out);
    expectEach([&](std::int32_t i) { return t.IndexToMass(i); }, indices, out);
    t.IndexToRaw(indices, out);
    expectEach([&](std::int32_t i) { return t.IndexToRaw(i); }, indices, out);

    // The one-argument forms overwrite their input. It is therefore reset from values before each
    // call, and the expected results are computed from values, not from the overwritten vector.
    auto inPlace = values;
    t.MassToRaw(inPlace);
    expectEach([&](double v) { return t.MassToRaw(v); }, values, inPlace);
    inPlace = values;
    t.RawToMass(inPlace);
    expectEach([&](double v) { return t.RawToMass(v); }, values, inPlace);
    inPlace = values;
    t.MassToDIndex(inPlace);
    expectEach([&](double v) { return t.MassToDIndex(v); }, values, inPlace);
    inPlace = values;
    t.DIndexToMass(inPlace);
    expectEach([&](double v) { return t.DIndexToMass(v); }, values, inPlace);
    inPlace = values;
    t.DIndexToRaw(inPlace);
    expectEach([&](double v) { return t.DIndexToRaw(v); }, values, inPlace);
    inPlace = values;
    t.RawToDIndex(inPlace);
    expectEach([&](double v) { return t.RawToDIndex(v); }, values, inPlace);
}

}  // namespace
}  // namespace qorv::calibration::testing
