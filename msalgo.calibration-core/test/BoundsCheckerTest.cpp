// The raw and index bounds checkers over the affine test model, where
// raw = 2 * dIndex + 10 and mass = raw / 2 = dIndex + 5.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "FakeTransformators.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorIndexBoundsChecker.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorRawBoundsChecker.hpp"
#include "qorv/calibration/Transformation/MeasurementModeInfo.hpp"

namespace qorv::calibration::test {
namespace {

using Transformation::CalibrationTransformatorIndexBoundsChecker;
using Transformation::CalibrationTransformatorRawBoundsChecker;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One named conversion and its expected result. The function returns double, so integer results
// such as those of RawToIndex fit the same table, and the name identifies the failing row.
struct ScalarCase {
    const char* name;
    std::function<double(const ICalibrationTransformator&)> convert;
    double expected;
};

void expectScalarCases(const ICalibrationTransformator& checker,
                       const std::vector<ScalarCase>& cases) {
    for (const ScalarCase& c : cases) {
        EXPECT_DOUBLE_EQ(c.convert(checker), c.expected) << c.name;
    }
}

// Raw bounds 20 and 40 correspond to masses 10 and 20 and to indices 5 and 15. Mass 3 is raw 6 and
// is lifted to 20; raw 50 is cut to 40 before it becomes mass 20; index 20 is raw 50 and is cut to
// 40. RawToDIndex(50) gives (50 - 10) / 2 = 20, where a clamped input would give 15.
TEST(RawBoundsChecker, ClampsRawResultsAndRawInputsOfTheBoundedForms) {
    const CalibrationTransformatorRawBoundsChecker checker(makeAffine(), 20.0, 40.0);
    expectScalarCases(
        checker, {
                     {"MassToRaw below", [](auto& t) { return t.MassToRaw(3.0); }, 20.0},
                     {"MassToRaw inside", [](auto& t) { return t.MassToRaw(12.0); }, 24.0},
                     {"MassToRaw above", [](auto& t) { return t.MassToRaw(30.0); }, 40.0},
                     {"RawToMass above", [](auto& t) { return t.RawToMass(50.0); }, 20.0},
                     {"RawToMass below", [](auto& t) { return t.RawToMass(0.0); }, 10.0},
                     {"IndexToRaw", [](auto& t) { return t.IndexToRaw(20); }, 40.0},
                     {"DIndexToRaw", [](auto& t) { return t.DIndexToRaw(-3.0); }, 20.0},
                     // The one-value raw-to-index forms pass out-of-bounds raw values unchanged.
                     {"RawToDIndex unbounded", [](auto& t) { return t.RawToDIndex(50.0); }, 20.0},
                     {"RawToIndex unbounded", [](auto& t) { return t.RawToIndex(50.0); }, 20.0},
                     // Mass and index conversions are not bounded.
                     {"MassToDIndex", [](auto& t) { return t.MassToDIndex(100.0); }, 95.0},
                     {"DIndexToMass", [](auto& t) { return t.DIndexToMass(100.0); }, 105.0},
                     {"IndexToMass", [](auto& t) { return t.IndexToMass(-20); }, -15.0},
                 });
}

TEST(RawBoundsChecker, VectorFormsClampWhereTheOneValueFormsDoNot) {
    const CalibrationTransformatorRawBoundsChecker checker(makeAffine(), 20.0, 40.0);
    // One value below, one inside and one above the bounds. They act as 20, 30 and 40, which gives
    // indices 5, 10 and 15 and masses 10, 15 and 20.
    const std::vector<double> raws = {0.0, 30.0, 50.0};

    std::vector<double> dIndices;
    checker.RawToDIndex(raws, dIndices);
    EXPECT_EQ(dIndices, (std::vector<double>{5.0, 10.0, 15.0}));
    std::vector<std::int32_t> indices;
    checker.RawToIndex(raws, indices);
    EXPECT_EQ(indices, (std::vector<std::int32_t>{5, 10, 15}));

    std::vector<double> masses;
    checker.RawToMass(raws, masses);
    EXPECT_EQ(masses, (std::vector<double>{10.0, 15.0, 20.0}));
    // Clamping must not write through to the caller's input when a separate output is given.
    EXPECT_EQ(raws, (std::vector<double>{0.0, 30.0, 50.0})) << "input of the in-to-out form";

    std::vector<double> inPlace = raws;
    checker.RawToMass(inPlace);
    EXPECT_EQ(inPlace, (std::vector<double>{10.0, 15.0, 20.0}));

    std::vector<double> clampedRaws;
    checker.MassToRaw(std::vector<double>{1.0, 12.0, 99.0}, clampedRaws);
    EXPECT_EQ(clampedRaws, (std::vector<double>{20.0, 24.0, 40.0}));
    // Indices -100, 7 and 100 are raw -190, 24 and 210, so only the middle one stays as it is.
    checker.IndexToRaw(std::vector<std::int32_t>{-100, 7, 100}, clampedRaws);
    EXPECT_EQ(clampedRaws, (std::vector<double>{20.0, 24.0, 40.0}));

    // Empty input must pass through the in-place forms, including their clamping step, without
    // touching an element.
    std::vector<double> empty;
    checker.RawToMass(empty);
    checker.MassToRaw(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(RawBoundsChecker, InvertedBoundsGiveUpperAndNaNPasses) {
    // The lower bound is above the upper one. Mass 15 is raw 30, between the two, and still
    // becomes 20, as it does when the lower bound is applied first and the upper one last. A
    // standard clamp function has no defined result for such bounds, so the order matters here.
    const CalibrationTransformatorRawBoundsChecker checker(makeAffine(), 40.0, 20.0);
    EXPECT_EQ(checker.MassToRaw(3.0), 20.0);
    EXPECT_EQ(checker.MassToRaw(100.0), 20.0);
    EXPECT_EQ(checker.MassToRaw(15.0), 20.0);
    // NaN is unequal to itself, so the result can only be tested with isnan. Comparisons with a
    // bound are false for NaN, which is how it gets past both.
    EXPECT_TRUE(std::isnan(checker.MassToRaw(kNaN)));
    EXPECT_TRUE(std::isnan(checker.RawToMass(kNaN)));
}

TEST(IndexBoundsChecker, ClampsFractionalToBoundsAndIntegersToTruncatedBounds) {
    // Fractional results are held to [10.7, 99.9], integer results of RawToIndex to the truncated
    // [10, 99]. The one-value MassToIndex rounds after the fractional clamp, so mass 500 gives
    // 99.9 + 0.5 = 100.4 and then 100, one above the integer bound.
    const CalibrationTransformatorIndexBoundsChecker checker(makeAffine(), 10.7, 99.9);
    expectScalarCases(
        checker,
        {
            {"MassToDIndex below", [](auto& t) { return t.MassToDIndex(5.0); }, 10.7},
            {"MassToDIndex inside", [](auto& t) { return t.MassToDIndex(50.0); }, 45.0},
            {"MassToDIndex above", [](auto& t) { return t.MassToDIndex(200.0); }, 99.9},
            {"RawToDIndex above", [](auto& t) { return t.RawToDIndex(300.0); }, 99.9},
            // The one-value MassToIndex rounds the clamped fractional index: 10.7 gives 11.
            {"MassToIndex below", [](auto& t) { return t.MassToIndex(5.0); }, 11.0},
            {"MassToIndex above", [](auto& t) { return t.MassToIndex(500.0); }, 100.0},
            // RawToIndex clamps the integer to [10, 99].
            {"RawToIndex below", [](auto& t) { return t.RawToIndex(0.0); }, 10.0},
            {"RawToIndex above", [](auto& t) { return t.RawToIndex(300.0); }, 99.0},
            // Index inputs are not bounded.
            {"IndexToRaw", [](auto& t) { return t.IndexToRaw(500); }, 1010.0},
            {"DIndexToMass", [](auto& t) { return t.DIndexToMass(500.0); }, 505.0},
            {"IndexToMass", [](auto& t) { return t.IndexToMass(-20); }, -15.0},
            {"MassToRaw", [](auto& t) { return t.MassToRaw(1000.0); }, 2000.0},
        });

    std::vector<std::int32_t> indices;
    // The vector form clamps the integers instead, so masses 5 and 500 give 10 and 99 where the
    // one-value form gives 11 and 100. Code that switches between the two forms can see different
    // indices at the bounds.
    checker.MassToIndex(std::vector<double>{5.0, 50.0, 500.0}, indices);
    EXPECT_EQ(indices, (std::vector<std::int32_t>{10, 45, 99}));
    checker.RawToIndex(std::vector<double>{0.0, 100.0, 300.0}, indices);
    EXPECT_EQ(indices, (std::vector<std::int32_t>{10, 45, 99}));
    std::vector<double> dIndices = {0.0, 100.0, 300.0};
    // In place, the vector holds raw values on entry and fractional indices on return: raw 0 is
    // index -5 and is lifted to 10.7, and raw 100 is index 45.
    checker.RawToDIndex(dIndices);
    EXPECT_EQ(dIndices, (std::vector<double>{10.7, 45.0, 99.9}));
    checker.MassToDIndex(std::vector<double>{5.0, 50.0, 500.0}, dIndices);
    EXPECT_EQ(dIndices, (std::vector<double>{10.7, 45.0, 99.9}));
}

TEST(IndexBoundsChecker, OneValueMassToIndexTruncatesTowardZeroAfterAddingAHalf) {
    // Fractional index 10.5 rounds to 11; -0.7 (within a lower bound of -5) gives 0.
    EXPECT_EQ(CalibrationTransformatorIndexBoundsChecker(makeAffine(), 10.5, 20.0).MassToIndex(5.0),
              11);
    // Mass 4.3 is index -0.7, and adding a half gives -0.2. Truncation makes that 0, while
    // rounding down would give -1.
    EXPECT_EQ(CalibrationTransformatorIndexBoundsChecker(makeAffine(), -5.0, 20.0).MassToIndex(4.3),
              0);
}

TEST(IndexBoundsChecker, NaNAndHugeBoundsNeverMakeIntegerResultsUndefined) {
    // A NaN bound bounds nothing; bounds beyond the int range saturate.
    const CalibrationTransformatorIndexBoundsChecker nanBounds(makeAffine(), kNaN, kNaN);
    // Converting NaN to an integer is undefined in C++, so a NaN bound has to be dropped before
    // the integer bounds are formed. The result is then the plain (1000000 - 10) / 2 = 499995.
    EXPECT_EQ(nanBounds.RawToIndex(1e6), 499995);
    EXPECT_EQ(nanBounds.MassToDIndex(55.0), 50.0);
    // 1e300 does not fit an int, and converting it directly would be undefined, so the bounds must
    // be limited to the int range first.
    const CalibrationTransformatorIndexBoundsChecker huge(makeAffine(), -1e300, 1e300);
    EXPECT_EQ(huge.RawToIndex(-1e6), -500004);  // -500005 + 0.5 truncated
}

TEST(IndexBoundsChecker, MassWidthStaysInsideTheBoundedMassRange) {
    // Bounds 10.7 and 99.9: integer bounds 10 and 99, whose masses are 15 and 104.
    const CalibrationTransformatorIndexBoundsChecker checker(makeAffine(), 10.7, 99.9);
    struct WidthCase {
        const char* name;
        double mass;
        double width;
        double expected;
    };
    // The width is centred on the mass. Mass 50 with width 2 is [49, 51], or indices 44 to 46.
    // Mass 15.5 gives [14.5, 16.5], which starts below 15 and slides to [15, 17]; its lower index
    // 10 is then clamped to 10.7, leaving 1.3. Mass 103.5 gives [102.5, 104.5], which slides down
    // to [102, 104], indices 97 to 99. The bounded masses span 104 - 15 = 89, so a width of 200
    // cannot fit and is scaled by 200 / 89.
    const WidthCase cases[] = {
        {"inside: plain index difference", 50.0, 2.0, 2.0},
        {"wider than the range: scaled", 50.0, 200.0, (99.9 - 10.7 - 1.0) * 200.0 / 89.0},
        // From below the range: [15, 17] in clamped fractional indices is [10.7, 12].
        {"below: window at the lower mass", 15.5, 2.0, 12.0 - 10.7},
        {"above: window at the upper mass", 103.5, 2.0, 2.0},
        {"zero width is returned as 1", 50.0, 0.0, 1.0},
    };
    for (const WidthCase& c : cases) {
        EXPECT_NEAR(checker.MassWidthToIndexWidth(c.mass, c.width), c.expected, 1e-12) << c.name;
    }
}

TEST(IndexBoundsChecker, MassWidthOfABoundedRangeOfZeroWidthIsOne) {
    // Both bounds truncate to index 10: the bounded mass range is one mass, which gives no
    // scale for a wider window (the plain formula would divide by zero).
    const CalibrationTransformatorIndexBoundsChecker checker(makeAffine(), 10.2, 10.7);
    // A width of 2 is wider than the empty span from mass 15 to mass 15, so this call takes the
    // case where the scale would be needed.
    EXPECT_EQ(checker.MassWidthToIndexWidth(15.0, 2.0), 1.0);
}

TEST(BoundsCheckers, WidthRulesSlideWindowsThatStartBelowIndexZero) {
    // Quadratic model: mass(d) = (2d + 10)^2 / 2, so index 0 is mass 50 and index 1 mass 72.
    AffineModel quadratic;
    // A curved calibration is needed here: in the affine model every window of one width has the
    // same converted width, so sliding would not show in the result.
    quadratic.quadratic = true;
    // Raw bounds this wide never clamp the values used here, which leaves the sliding at index
    // zero as the only effect under test.
    const double wide = 1e9;
    const CalibrationTransformatorRawBoundsChecker checker(makeAffine(quadratic), -wide, wide);
    const auto massOf = [](double d) { return 0.5 * (2.0 * d + 10.0) * (2.0 * d + 10.0); };
    // Inverse of massOf: twice the mass is the square of 2d + 10, so mass 72 gives sqrt(144) = 12
    // and index 1.
    const auto indexOf = [](double m) { return (std::sqrt(2.0 * m) - 10.0) / 2.0; };
    // Index window [-1, 3] around index 1 slides to [0, 4].
    EXPECT_NEAR(checker.IndexWidthToMassWidth(72.0, 4.0), massOf(4.0) - massOf(0.0), 1e-9);
    // Mass window [48, 52] starts below the mass of index 0 and slides to [50, 54].
    EXPECT_NEAR(checker.MassWidthToIndexWidth(50.0, 4.0), indexOf(54.0) - indexOf(50.0), 1e-12);
    // Inside: unchanged windows.
    EXPECT_NEAR(checker.IndexWidthToMassWidth(massOf(5.0), 2.0), massOf(6.0) - massOf(4.0), 1e-9);
    // The window [198, 202] lies well above mass 50, the mass of index 0, so it is converted
    // without sliding.
    EXPECT_NEAR(checker.MassWidthToIndexWidth(200.0, 4.0), indexOf(202.0) - indexOf(198.0), 1e-12);
}

TEST(BoundsCheckers, EqualOnlyForTheSameKindWithEqualBoundsAndCalibration) {
    // The raw and the index checker get equal bounds and equal calibrations, so the two
    // comparisons between them can differ only by kind. Both directions are tested because
    // equality has to be symmetric.
    const auto raw =
        boost::make_shared<CalibrationTransformatorRawBoundsChecker>(makeAffine(), 1, 2);
    const auto index =
        boost::make_shared<CalibrationTransformatorIndexBoundsChecker>(makeAffine(), 1, 2);
    // The other checker is built separately, so equality has to come from the bounds and the
    // calibration, not from the address.
    EXPECT_TRUE(raw->IsEqual(
        boost::make_shared<CalibrationTransformatorRawBoundsChecker>(makeAffine(), 1, 2)));
    EXPECT_FALSE(raw->IsEqual(index));
    EXPECT_FALSE(index->IsEqual(raw));
    EXPECT_FALSE(raw->IsEqual(
        boost::make_shared<CalibrationTransformatorRawBoundsChecker>(makeAffine(), 1, 3)));
    AffineModel other;
    other.massPerRaw = 0.25;
    EXPECT_FALSE(raw->IsEqual(
        boost::make_shared<CalibrationTransformatorRawBoundsChecker>(makeAffine(other), 1, 2)));
    // A bare calibration is not equal to a checker around it, and a null argument gives false
    // instead of being dereferenced.
    EXPECT_FALSE(raw->IsEqual(makeAffine()));
    EXPECT_FALSE(raw->IsEqual(ICalibrationTransformatorPtr()));
}

TEST(BoundsCheckers, OwnAClonePassOnTheRestAndWalkToTheBaseCalibMode) {
    // Kept by the test so that it can see whether changes made through the checkers reach the
    // object originally passed in.
    const ICalibrationTransformatorPtr affine = makeAffine();
    const auto inner = boost::make_shared<CalibrationTransformatorIndexBoundsChecker>(affine, 0, 9);
    EXPECT_NE(inner->GetDecoratedTransformator(), affine.get());
    // Two checkers deep: the outer one holds a clone of the inner one, which holds its own clone
    // of the calibration. Calls on the outer one therefore have to travel through both layers.
    CalibrationTransformatorRawBoundsChecker outer(inner, 0, 9);

    outer.SetBaseCalibMode(7);
    EXPECT_EQ(outer.GetBaseCalibMode(), 7);
    EXPECT_EQ(affine->GetCalibMode(), 0) << "the checkers hold clones";
    outer.SetIndexOffset(2.5);
    EXPECT_EQ(outer.GetIndexOffset(), 2.5);
    EXPECT_EQ(outer.GetCalibrationType(), 1);
    EXPECT_EQ(outer.monotonicMassRange(3.0), (ICalibrationTransformator::MassRange{2.0, 4.0}));
    EXPECT_EQ(outer.GetBlobType(), kAffineBlobType);
    EXPECT_EQ(outer.GetSerializationPraefix(), kAffineTag);
    // The existing byte must survive, because serialization appends to the blob instead of
    // replacing it.
    std::vector<unsigned char> blob = {1};
    outer.SerializeToBlob(blob);
    EXPECT_EQ(blob, (std::vector<unsigned char>{1, 0xA1, 0xA2, 0xA3}));

    // SetDecoratedTransformator shares what it is given; a clone is independent.
    const std::unique_ptr<ICloneable> copy = outer.Clone();
    // The clone is taken before this call, so replacing the wrapped calibration of the original
    // must leave the copy alone. Unlike the constructor, this setter stores the very object it is
    // given, and later changes to that object show through the checker.
    outer.SetDecoratedTransformator(affine);
    EXPECT_EQ(outer.GetDecoratedTransformator(), affine.get());
    const auto& copied = dynamic_cast<const CalibrationTransformatorRawBoundsChecker&>(*copy);
    EXPECT_NE(copied.GetDecoratedTransformator(), affine.get());
    // Mode 7 was set before cloning, so it was copied with the nested calibration.
    EXPECT_EQ(copied.GetBaseCalibMode(), 7);
}

TEST(BoundsCheckers, PassUnboundedConversionsAndStateChangesToTheWrappedCalibration) {
    CalibrationTransformatorRawBoundsChecker raw(makeAffine(), 20.0, 40.0);
    CalibrationTransformatorIndexBoundsChecker index(makeAffine(), 10.7, 99.9);
    std::vector<std::int32_t> indices;
    // The raw checker must not apply 20 and 40 to indices. Mass -100 is index -105, and adding a
    // half and truncating gives -104; mass 1000 gives 995.
    raw.MassToIndex(std::vector<double>{-100.0, 1000.0}, indices);
    EXPECT_EQ(indices, (std::vector<std::int32_t>{-104, 995})) << "indices are not raw values";
    std::vector<double> values;
    raw.MassToDIndex(std::vector<double>{1000.0}, values);
    EXPECT_EQ(values, std::vector<double>{995.0});
    index.MassToRaw(std::vector<double>{1000.0}, values);
    EXPECT_EQ(values, std::vector<double>{2000.0}) << "raw values are not indices";
    index.DIndexToRaw(std::vector<double>{500.0}, values);
    EXPECT_EQ(values, std::vector<double>{1010.0});
    static_cast<const ICalibrationTransformator&>(index).IndexToRaw(std::vector<std::int32_t>{500},
                                                                    values);
    EXPECT_EQ(values, std::vector<double>{1010.0});

    // The same expectations run on both checkers through the interface, since neither may alter
    // these conversions or keep the state to itself.
    for (ICalibrationTransformator* checker : {static_cast<ICalibrationTransformator*>(&raw),
                                               static_cast<ICalibrationTransformator*>(&index)}) {
        // Values far outside both checkers' bounds, where no form may clamp.
        std::vector<double> masses;
        checker->IndexRangeToMass(200, 202, masses);
        EXPECT_EQ(masses, (std::vector<double>{205.0, 206.0, 207.0}));
        checker->IndexToMass(std::vector<std::int32_t>{-50, 500}, masses);
        EXPECT_EQ(masses, (std::vector<double>{-45.0, 505.0}));
        checker->DIndexToMass(std::vector<double>{-50.0, 500.0}, masses);
        EXPECT_EQ(masses, (std::vector<double>{-45.0, 505.0}));
        // The masses of the previous step are now read as fractional indices, so -45 becomes -40
        // and 505 becomes 510.
        checker->DIndexToMass(masses);
        EXPECT_EQ(masses, (std::vector<double>{-40.0, 510.0}));

        // Direct access to the wrapped object shows whether a setter on the checker really reached
        // it. The cast to a reference throws if the checker is not a decorator, so no null check
        // is needed.
        ICalibrationTransformator& wrapped =
            *dynamic_cast<ICalibrationTransformatorDecorator&>(*checker)
                 .GetDecoratedTransformator();
        checker->SetPhysicalConstants(Constants::createConstantsPhysicalTof(1.0, 2.0));
        checker->SetFunctionalConstants(Constants::createConstantsFunctionalTof1(0.0, 1e6, 0.0));
        EXPECT_TRUE(wrapped.GetPhysicalConstants() && checker->GetPhysicalConstants());
        EXPECT_TRUE(wrapped.GetFunctionalConstants() && checker->GetFunctionalConstants());
        checker->SetMeasurementModeInfo(Transformation::createMeasurementModeInfo(2, 1, 0, 0));
        ASSERT_TRUE(wrapped.GetMeasurementModeInfo());
        EXPECT_EQ(checker->GetMeasurementModeInfo()->GetPolarity(), 1);
        // Passing null clears the mode information in the wrapped calibration as well.
        checker->SetMeasurementModeInfo(IMeasurementModeInfoPtr());
        EXPECT_FALSE(wrapped.GetMeasurementModeInfo());
        checker->SetCalibMode(3);
        EXPECT_EQ(wrapped.GetCalibMode(), 3);

        checker->AdaptRawOffset(12.0, 0.0);
        checker->SetIndexOffset(1.5);
        // The index offset has to be set before this call, which folds it into the raw offset and
        // resets it to 0. An offset of 1.5 indices at 2 raw units each adds 3 to 12, so index 0
        // now maps to raw 15.
        checker->AssimilateIndexOffset();
        EXPECT_EQ(checker->GetIndexOffset(), 0.0);
        EXPECT_EQ(wrapped.DIndexToRaw(0.0), 15.0) << "raw offset 12 plus 1.5 indices of 2";
    }
}

TEST(BoundsCheckers, RefuseAMissingCalibrationAndKeepTheInterfaceDefaultRange) {
    // A try block is used because the message is compared as well as the type. FAIL reports the
    // case where nothing is thrown, and an error of another type escapes the handler and fails the
    // test.
    try {
        CalibrationTransformatorIndexBoundsChecker checker(ICalibrationTransformatorPtr(), 0, 1);
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "clone(boost::shared_ptr<T>) expects a non-null pointer");
    }
    CalibrationTransformatorRawBoundsChecker checker(makeAffine(), 0, 1);
    // The setter does not clone, so it needs its own null check to keep a checker from ever
    // holding no calibration.
    EXPECT_THROW(checker.SetDecoratedTransformator(ICalibrationTransformatorPtr()),
                 std::invalid_argument);
    try {
        // The checker does not compute a range from its bounds; the call ends in the interface's
        // default, which raises.
        checker.usableMassRange(1.0, 2.0);
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "usableMassRange() not yet implemented for this particular transformator.");
    }
}

TEST(BoundsCheckers, TextNamesTheCheckerTheWrappedCalibrationAndTheBounds) {
    EXPECT_EQ(CalibrationTransformatorRawBoundsChecker(makeAffine(), 20.0, 40.5).ToString(),
              "CalibrationTransformatorRawBoundsChecker[ V9.9CAffineCalibrationConstants\n"
              "\tAffineCore[ ] \n"
              "raw bounds: [20,40.5]\n"
              "] \n");
    // Bounds are printed with the default stream precision of six significant digits, so 1234567
    // appears as 1.23457e+06. The text is therefore not enough to restore the exact bounds.
    EXPECT_EQ(CalibrationTransformatorIndexBoundsChecker(makeAffine(), -1.25, 1234567.0).ToString(),
              "CalibrationTransformatorIndexBoundsChecker[ V9.9CAffineCalibrationConstants\n"
              "\tAffineCore[ ] \n"
              "index bounds: [-1.25,1.23457e+06]\n"
              "] \n");
}

TEST(BoundsCheckers, DataTextIsTheWrappedRecordOrTheWrappedDataText) {
    std::string affineRecord;
    AffineTransformator().SerializeToString(affineRecord);
    // The old text must be gone afterwards: the raw checker's result is exactly the wrapped
    // calibration's full record.
    std::string text = "old";
    CalibrationTransformatorRawBoundsChecker(makeAffine(), 0, 1).SerializeDataToString(text);
    EXPECT_EQ(text, affineRecord);
    // Cleared so that the next comparison sees only what the index checker writes, which is the
    // wrapped data text and not the full record.
    text.clear();
    CalibrationTransformatorIndexBoundsChecker(makeAffine(), 0, 1).SerializeDataToString(text);
    EXPECT_EQ(text, std::string(kAffineTag) + " data ");

    const CalibrationTransformatorRawBoundsChecker bare(
        boost::make_shared<BareAffineTransformator>(), 0, 1);
    // With this wrapped calibration there is no blob type to pass on, and the request raises
    // instead of returning a made-up value.
    EXPECT_THROW(bare.GetBlobType(), std::invalid_argument);
}

}  // namespace
}  // namespace qorv::calibration::test
