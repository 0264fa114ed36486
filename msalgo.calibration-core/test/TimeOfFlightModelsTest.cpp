/*
 * Tests the five time-of-flight models, in many places on constants chosen so that results can be
 * worked out by hand, with a1 = 1e12 / c1 equal to 1 or 4. Small factories pair functional
 * constants with physical ones, by default delay 0 and time base 1, which makes raw value and
 * index the same number. Conversions come first, then type numbers, text and binary forms, index
 * offset, mass ranges and null constants. Expected model texts are put together from the
 * constants' own texts, so they fix the arrangement, not the content of the parts.
 */
#include <cstdint>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "ErrorKinds.hpp"
#include "qorv/calibration/Clone.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTemperatureCompensation.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Cubic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Linear.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Quadratic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOFLinear.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOFQuadratic.hpp"
#include "qorv/calibration/Transformation/MeasurementModeInfo.hpp"
#include "qorv/test/ErrorText.hpp"

namespace qorv::calibration::Transformation {
namespace {

using Constants::createConstantsFunctionalTof1;
using Constants::createConstantsFunctionalTof2;
using Constants::createConstantsPhysicalTof;

ICalibrationConstantsPhysicalTOFPtr unitPhysical() {
    return createConstantsPhysicalTof(0.0, 1.0);
}

template <class Model>
boost::shared_ptr<Model> tof1(double c0, double c1, double c2,
                              ICalibrationConstantsPhysicalTOFPtr physical = unitPhysical()) {
    return boost::make_shared<Model>(createConstantsFunctionalTof1(c0, c1, c2), physical);
}

template <class Model>
boost::shared_ptr<Model> tof2(double c0, double c1, double c2, double c3, double c4,
                              ICalibrationConstantsPhysicalTOFPtr physical = unitPhysical()) {
    return boost::make_shared<Model>(createConstantsFunctionalTof2(c0, c1, c2, c3, c4), physical);
}

std::string serialized(const ICloneable& constants) {
    std::string text;
    // A cast to a reference throws std::bad_cast for an object without this interface, where a
    // pointer cast would give null.
    dynamic_cast<const ICalibrationSerializationConstants&>(constants).Serialize(text);
    return text;
}

// Every model, built from constants with a1 = 1e12 / c1 = 1 and no other terms, is raw = sqrt(m).
template <class Model>
class UnitTimeOfFlight : public ::testing::Test {};
using AllModels =
    ::testing::Types<CalibrationTransformatorTOFQuadratic, CalibrationTransformatorTOFLinear,
                     CalibrationTransformatorTOF2Cubic, CalibrationTransformatorTOF2Quadratic,
                     CalibrationTransformatorTOF2Linear>;
TYPED_TEST_SUITE(UnitTimeOfFlight, AllModels);

// TOF1 and TOF2 models take different functional constants, so the branch is chosen by whether a
// TOF1 pointer fits the constructor. It has to be if constexpr: an ordinary if would compile both
// calls for every model, and the unfitting one would not build.
template <class Model>
boost::shared_ptr<Model> unitModel() {
    if constexpr (std::is_constructible_v<Model, ICalibrationConstantsFunctionalTOF1Ptr,
                                          ICalibrationConstantsPhysicalTOFPtr>) {
        return tof1<Model>(0.0, 1e12, 0.0);
    } else {
        return tof2<Model>(0.0, 1e12, 0.0, 0.0, 0.0);
    }
}

TYPED_TEST(UnitTimeOfFlight, RawIsTheSignedSquareRootOfTheMass) {
    const auto model = unitModel<TypeParam>();
    EXPECT_EQ(10.0, model->MassToRaw(100.0));
    EXPECT_EQ(100.0, model->RawToMass(10.0));
    // Below c0, here 0, the mass takes the sign of the root: raw -10 gives -(10 * 10), not 100.
    EXPECT_EQ(-100.0, model->RawToMass(-10.0));
}

TYPED_TEST(UnitTimeOfFlight, CloneAndUsableRangeFollowTheModel) {
    const auto model = unitModel<TypeParam>();
    // Differs from the default of 0, so a clone that lost the offset would be noticed.
    model->SetIndexOffset(0.75);
    auto copy = clone<ICalibrationTransformator>(model);
    EXPECT_NE(nullptr, dynamic_cast<TypeParam*>(copy.get()));
    EXPECT_EQ(0.75, copy->GetIndexOffset());
    EXPECT_EQ(model->DIndexToMass(12.5), copy->DIndexToMass(12.5));
    // Moves the clone into a shared pointer and leaves copy empty, so this has to be its last use.
    EXPECT_TRUE(model->IsEqual(ICalibrationTransformatorPtr(std::move(copy))));
    if constexpr (!std::is_same_v<TypeParam, CalibrationTransformatorTOF2Cubic>) {
        EXPECT_EQ(model->monotonicMassRange(50.0), model->usableMassRange(50.0, 0.0));
    }
}

// With c2 = 0 both models describe the same curve. The times must agree bit for bit, the masses
// within the 4 units in the last place that EXPECT_DOUBLE_EQ allows. Equal numbers do not make
// equal models: IsEqual still tells the classes apart.
TEST(CalibrationTransformatorTOF, QuadraticWithoutC2MatchesTheLinearModel) {
    const auto quadratic = tof1<CalibrationTransformatorTOFQuadratic>(215.0, 3.9e5, 0.0);
    const auto linear = tof1<CalibrationTransformatorTOFLinear>(215.0, 3.9e5, 0.0);
    for (double mass : {0.5, 17.0, 922.0, 4321.0}) {
        const double raw = linear->MassToRaw(mass);
        EXPECT_EQ(raw, quadratic->MassToRaw(mass));
        EXPECT_DOUBLE_EQ(linear->RawToMass(raw), quadratic->RawToMass(raw));
    }
    EXPECT_FALSE(quadratic->IsEqual(linear));
}

TEST(CalibrationTransformatorTOF2, QuadraticMatchesItsWorkedValues) {
    // c1 = 2.5e11 gives a1 = 4, so b = 2.
    const auto model = tof2<CalibrationTransformatorTOF2Quadratic>(
        10.0, 2.5e11, 1.0, 0.0, 0.0, createConstantsPhysicalTof(2.0, 2.0));
    // Mass 4 gives 10 + 2 * sqrt(4) + 1 * 4 = 18.
    EXPECT_EQ(18.0, model->MassToRaw(4.0));
    EXPECT_EQ(4.0, model->RawToMass(18.0));
    EXPECT_EQ(0.0, model->RawToMass(10.0));
    // Below c0 both mass terms turn negative: 10 - 2 * 1 - 1 * 1 = 7, so raw 7 and mass -1 belong
    // together.
    EXPECT_EQ(-1.0, model->RawToMass(7.0));
    EXPECT_EQ(7.0, model->MassToRaw(-1.0));
    // Delay 2 and time base 2 put index 8 at raw 2 + 2 * 8 = 18, which is mass 4.
    EXPECT_EQ(4.0, model->IndexToMass(8));
    EXPECT_EQ(8.0, model->MassToDIndex(4.0));
    EXPECT_EQ(8, model->MassToIndex(4.0));

    // c4 = 1 is added to the mass first, so mass 3 gives the 18 that mass 4 gave above. The way
    // back subtracts it again: raw 7 is -1 - 1 = -2.
    const auto shifted = tof2<CalibrationTransformatorTOF2Quadratic>(10.0, 2.5e11, 1.0, 0.0, 1.0);
    EXPECT_EQ(18.0, shifted->MassToRaw(3.0));
    EXPECT_EQ(3.0, shifted->RawToMass(18.0));
    EXPECT_EQ(-2.0, shifted->RawToMass(7.0));

    // With c2 = -1 the time is 10 + 2s - s * s for s = sqrt(m). It peaks at s = 1 with 11, the
    // last raw value that has a mass; for 12 the discriminant is 4 - 4 * 2 = -4.
    const auto bounded = tof2<CalibrationTransformatorTOF2Quadratic>(10.0, 2.5e11, -1.0, 0.0, 0.0);
    EXPECT_EQ(1.0, bounded->RawToMass(11.0));
    try {
        bounded->RawToMass(12.0);
        FAIL() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(
            "complex valued solution in computation due to invalid calibration constants/value "
            "range",
            error.what());
        EXPECT_TRUE(qorv::calibration::testing::isPlain(error));
    }
}

// What a caller of the vector slots sees of one unconvertible value: the model's own error from a
// serial conversion (99 values, 7 indices), the batch error from a parallel one (100, 8).
TEST(CalibrationTransformatorTOF2, VectorSlotsReportAFailureByTheirPath) {
    const std::string complex =
        "complex valued solution in computation due to invalid calibration constants/value range";
    const std::string batch =
        "Transformation failed, most likely due to bad calibration constants.";
    // c2 < 0: raw 12 (index 12) has no real root.
    const auto model = tof2<CalibrationTransformatorTOF2Quadratic>(10.0, 2.5e11, -1.0, 0.0, 0.0);
    // Returns the text of the error that a call raises and checks its kind on the way, so each
    // expectation below covers both text and kind.
    const auto errorOf = [](auto call, bool traced) {
        return qorv::test::errorText(call, [&](const std::exception& error) {
            EXPECT_EQ(traced, qorv::calibration::testing::isTraced(error)) << error.what();
        });
    };
    for (const auto& [length, text, traced] :
         {std::tuple<std::size_t, std::string, bool>{99, complex, false}, {100, batch, true}}) {
        // 11 still converts, to mass 1. A single 12 in the middle, at position 49 or 50, has to
        // fail the whole call.
        std::vector<double> raws(length, 11.0);
        raws[length / 2] = 12.0;
        std::vector<double> masses;
        EXPECT_EQ(text, errorOf([&] { model->RawToMass(raws, masses); }, traced)) << length;
        // With the default physical constants index and raw value are equal, so the same numbers
        // serve as indices.
        EXPECT_EQ(text, errorOf([&] { model->DIndexToMass(raws, masses); }, traced)) << length;
        EXPECT_EQ(text, errorOf([&] { model->RawToMass(raws); }, traced)) << length;
    }
    std::vector<double> range;
    // The end index is included: 10 to 16 are 7 indices, 10 to 17 are 8. Both ranges contain 12.
    EXPECT_EQ(complex, errorOf([&] { model->IndexRangeToMass(10, 16, range); }, false));
    EXPECT_EQ(batch, errorOf([&] { model->IndexRangeToMass(10, 17, range); }, true));
}

// With a1 = 4 and c4 = 1, mass 3 is 10 + 2 * sqrt(3 + 1) = 14 in both models, although the second
// has c2 = 7 and c3 = -3. Raw 10 equals c0 and gives -c4 = -1; raw 8 gives -1 - 1 = -2.
TEST(CalibrationTransformatorTOF2, LinearIgnoresC2AndC3) {
    for (const auto& model :
         {tof2<CalibrationTransformatorTOF2Linear>(10.0, 2.5e11, 0.0, 0.0, 1.0),
          tof2<CalibrationTransformatorTOF2Linear>(10.0, 2.5e11, 7.0, -3.0, 1.0)}) {
        EXPECT_EQ(14.0, model->MassToRaw(3.0));
        EXPECT_EQ(3.0, model->RawToMass(14.0));
        EXPECT_EQ(-2.0, model->RawToMass(8.0));
        EXPECT_EQ(-1.0, model->RawToMass(10.0));
    }
}

// c4 = 5 only moves the mass axis: 95 + 5 = 100 has the same time, 10, as mass 100 without the
// shift. With c3 = 0 the cubic becomes a quadratic and has to return identical masses.
TEST(CalibrationTransformatorTOF2, CubicShiftAndItsQuadraticLimit) {
    const auto shifted = tof2<CalibrationTransformatorTOF2Cubic>(0.0, 1e12, 0.0, 0.0, 5.0);
    const auto unshifted = tof2<CalibrationTransformatorTOF2Cubic>(0.0, 1e12, 0.0, 0.0, 0.0);
    EXPECT_EQ(unshifted->MassToRaw(100.0), shifted->MassToRaw(95.0));
    EXPECT_EQ(95.0, shifted->RawToMass(shifted->MassToRaw(95.0)));

    const auto cubic = tof2<CalibrationTransformatorTOF2Cubic>(187.0, 4.1e5, 3e-3, 0.0, 0.25);
    const auto quadratic =
        tof2<CalibrationTransformatorTOF2Quadratic>(187.0, 4.1e5, 3e-3, 0.0, 0.25);
    // 150 lies below c0 = 187 and so covers the negative branch. The numbers serve as raw values
    // and again as masses.
    for (double raw : {150.0, 5000.0, 61234.5, 2e5}) {
        EXPECT_EQ(quadratic->RawToMass(raw), cubic->RawToMass(raw)) << raw;
        // The cubic evaluates in Horner form, the quadratic in the mass: equal up to rounding.
        EXPECT_DOUBLE_EQ(quadratic->MassToRaw(raw), cubic->MassToRaw(raw)) << raw;
    }
    EXPECT_FALSE(cubic->IsEqual(quadratic));
}

TEST(CalibrationTransformatorTOF, TypesAndBlobTypesFollowTheConstants) {
    // The models take compensated constants through the TOF1 and TOF2 interfaces, hence the casts.
    // The ASSERTs stop the test if one fails, before a null pointer gets into a model.
    const auto compensated1 = boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF1>(
        Constants::createConstantsFunctionalTof1TemperatureCompensation(1.0, 3.9e5, 0.0, {25.0},
                                                                        {1.5}, 1));
    const auto compensated2 = boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF2>(
        Constants::createConstantsFunctionalTof2TemperatureCompensation(
            1.0, 3.9e5, 0.0, 0.0, 0.0, {25.0, 26.0}, {1.5, 0.5}, 3));
    ASSERT_TRUE(compensated1);
    ASSERT_TRUE(compensated2);
    const auto mode = createMeasurementModeInfo(2, 0, 0, 0);

    struct Case {
        ICalibrationTransformatorPtr model;
        int type;
        std::uint16_t plain, withMode;
    };
    // The numbers are calibration type, blob type, and blob type with a measurement mode. The last
    // two have no fixed distance: 1 becomes 4 and 9 becomes 11, but 3 becomes 2.
    const std::vector<Case> cases{
        {tof1<CalibrationTransformatorTOFQuadratic>(1.0, 3.9e5, 1e-4), 1, 1, 4},
        {boost::make_shared<CalibrationTransformatorTOFLinear>(compensated1, unitPhysical()), 9, 3,
         2},
        {tof2<CalibrationTransformatorTOF2Cubic>(1.0, 3.9e5, 0.0, 0.0, 0.0), 12, 9, 11},
        {boost::make_shared<CalibrationTransformatorTOF2Quadratic>(compensated2, unitPhysical()),
         13, 10, 12},
    };
    for (const auto& c : cases) {
        const auto& serialization =
            dynamic_cast<const ICalibrationSerializationTransformators&>(*c.model);
        EXPECT_EQ(c.type, c.model->GetCalibrationType());
        EXPECT_EQ(c.plain, serialization.GetBlobType()) << c.type;
        c.model->SetMeasurementModeInfo(mode);
        EXPECT_EQ(c.withMode, serialization.GetBlobType()) << c.type;
        // Setting null takes the mode away again, and the blob type has to return to the plain
        // one.
        c.model->SetMeasurementModeInfo(nullptr);
        EXPECT_EQ(c.plain, serialization.GetBlobType()) << c.type;
    }
}

// The order is class name and prefix, functional text, physical text, the mode text if a mode is
// set, then the index offset, which appears even when it is 0.
TEST(CalibrationTransformatorTOF, TextFormListsTheConstantsAndTheIndexOffset) {
    const auto functional = createConstantsFunctionalTof1(215.0, 3.9e5, 1e-4);
    const auto physical = createConstantsPhysicalTof(1250.0, 0.25);
    const auto model =
        boost::make_shared<CalibrationTransformatorTOFQuadratic>(functional, physical);
    EXPECT_EQ("CalibrationTransformatorTOFQuadratic[ V3.0CTOFCalibrationConstants\n" +
                  functional->ToString() + physical->ToString() + "\tIndex offset[0] \n\t]\n",
              model->ToString());

    const auto mode = createMeasurementModeInfo(2, 1, 0, 0);
    const auto linear = boost::make_shared<CalibrationTransformatorTOFLinear>(functional, physical);
    linear->SetMeasurementModeInfo(mode);
    linear->SetIndexOffset(2.5);
    EXPECT_EQ("CalibrationTransformatorTOFLinear[ V3.0CTOFCalibrationConstants\n" +
                  functional->ToString() + physical->ToString() + mode->ToString() +
                  "\tIndex offset[2.5] \n\t]\n",
              linear->ToString());

    const auto tof2Functional = createConstantsFunctionalTof2(215.0, 3.9e5, 1e-4, 1e-9, 0.5);
    const auto cubic =
        boost::make_shared<CalibrationTransformatorTOF2Cubic>(tof2Functional, physical);
    EXPECT_EQ("CalibrationTransformatorTOF2Cubic[ V1.0CTOF2CalibrationConstants\n" +
                  tof2Functional->ToString() + physical->ToString() + "\tIndex offset[0] \n\t]\n",
              cubic->ToString());
}

TEST(CalibrationTransformatorTOF, DataTextHoldsBothConstantsTwicePhysicalFirst) {
    const auto functional = createConstantsFunctionalTof1(215.0, 3.9e5, 1e-4);
    const auto physical = createConstantsPhysicalTof(1250.0, 0.25);
    const CalibrationTransformatorTOFQuadratic model(functional, physical);
    std::string text = "kept ";
    model.SerializeDataToString(text);
    // Here the physical constants precede the functional ones, the reverse of ToString. The prefix
    // is repeated with the second copy, and one more blank ends the text.
    const std::string once =
        "V3.0CTOFCalibrationConstants " + serialized(*physical) + serialized(*functional);
    EXPECT_EQ("kept " + once + once + " ", text);
    EXPECT_EQ("V3.0CTOFCalibrationConstants", model.GetSerializationPraefix());

    const auto tof2Functional = createConstantsFunctionalTof2(215.0, 3.9e5, 1e-4, 1e-9, 0.5);
    // All three write the complete functional text, the linear model included, although it ignores
    // c2 and c3 when converting.
    for (const auto& tof2Model : std::vector<ICalibrationTransformatorPtr>{
             boost::make_shared<CalibrationTransformatorTOF2Cubic>(tof2Functional, physical),
             boost::make_shared<CalibrationTransformatorTOF2Quadratic>(tof2Functional, physical),
             boost::make_shared<CalibrationTransformatorTOF2Linear>(tof2Functional, physical)}) {
        const auto& serialization =
            dynamic_cast<const ICalibrationSerializationTransformators&>(*tof2Model);
        std::string data;
        serialization.SerializeDataToString(data);
        const std::string tof2Once =
            "V1.0CTOF2CalibrationConstants " + serialized(*physical) + serialized(*tof2Functional);
        EXPECT_EQ(tof2Once + tof2Once + " ", data);
        EXPECT_EQ("V1.0CTOF2CalibrationConstants", serialization.GetSerializationPraefix());
    }

    // Without physical constants the call has to throw before it appends, so that the caller's
    // string stays as it was.
    const CalibrationTransformatorTOFLinear withoutPhysical(functional, nullptr);
    std::string untouched = "kept";
    EXPECT_THROW(withoutPhysical.SerializeDataToString(untouched), std::invalid_argument);
    EXPECT_EQ("kept", untouched);
}

TEST(CalibrationTransformatorTOF, RecordAndBlockCarryTheModelsConstants) {
    const auto tof1Functional = createConstantsFunctionalTof1(215.0, 3.9e5, 1e-4);
    const auto tof2Functional = createConstantsFunctionalTof2(215.0, 3.9e5, 1e-4, 1e-9, 0.5);
    const auto physical = createConstantsPhysicalTof(1250.0, 0.25);
    struct Case {
        ICalibrationTransformatorPtr model;
        std::size_t blockBytes;
    };
    // The sizes fit 8-byte doubles: 40 bytes for three functional and two physical constants, 56
    // for five and two.
    const std::vector<Case> cases{
        {boost::make_shared<CalibrationTransformatorTOFQuadratic>(tof1Functional, physical), 40},
        {boost::make_shared<CalibrationTransformatorTOFLinear>(tof1Functional, physical), 40},
        {boost::make_shared<CalibrationTransformatorTOF2Cubic>(tof2Functional, physical), 56},
        {boost::make_shared<CalibrationTransformatorTOF2Quadratic>(tof2Functional, physical), 56},
        {boost::make_shared<CalibrationTransformatorTOF2Linear>(tof2Functional, physical), 56}};
    for (const auto& c : cases) {
        const auto& serialization =
            dynamic_cast<const ICalibrationSerializationTransformators&>(*c.model);
        std::string record = "replaced";
        // SerializeToString replaces what the string held, whereas SerializeDataToString and
        // SerializeToBlob append.
        serialization.SerializeToString(record);
        std::string data;
        serialization.SerializeDataToString(data);
        EXPECT_EQ(0u, record.rfind("V3.0CCalibrator ", 0)) << record;
        // The data text has to close the record: its last occurrence starts exactly its own length
        // before the end.
        EXPECT_EQ(record.size() - data.size(), record.rfind(data)) << record;

        std::vector<unsigned char> blob{0xAB};
        serialization.SerializeToBlob(blob);
        EXPECT_EQ(1u + c.blockBytes, blob.size()) << record;
        EXPECT_EQ(0xAB, blob[0]);
        c.model->SetMeasurementModeInfo(createMeasurementModeInfo(2, 0, 0, 0));
        serialization.SerializeToBlob(blob);
        // The first block is still in the blob, so the second call brings it to 1 + 2 * 40 + 4 =
        // 85 bytes for TOF1 and 117 for TOF2. The 4 extra bytes come with the mode.
        EXPECT_EQ(1u + 2u * c.blockBytes + 4u, blob.size()) << record;
    }
}

TEST(CalibrationTransformatorTOF, AssimilatedIndexOffsetKeepsEveryConversion) {
    const auto model = tof1<CalibrationTransformatorTOFQuadratic>(
        215.0, 3.9e5, 1e-4, createConstantsPhysicalTof(1250.0, 0.25));
    model->SetIndexOffset(40.0);
    // Has to be taken while the offset is still set, because AssimilateIndexOffset resets it to 0.
    // The same index must give the same mass afterwards, up to rounding, so the effect of the 40
    // has to live on elsewhere in the model.
    const double before = model->DIndexToMass(1.0e5);
    model->AssimilateIndexOffset();
    EXPECT_EQ(0.0, model->GetIndexOffset());
    EXPECT_DOUBLE_EQ(before, model->DIndexToMass(1.0e5));
}

TEST(CalibrationTransformatorTOF, MonotonicRanges) {
    // Without c2 the flight time rises for every mass above 0.
    const auto linear = tof1<CalibrationTransformatorTOFLinear>(215.0, 3.9e5, 0.0);
    const auto whole = linear->monotonicMassRange(100.0);
    EXPECT_EQ(0.0, whole.first);
    EXPECT_EQ(std::numeric_limits<double>::infinity(), whole.second);

    // With c2 < 0 the time peaks at sqrt(m) = b / (2 |c2|); the quadratic model's upper end
    // is moved inward until it converts back.
    const double c2 = -2e-2;
    const auto quadratic = tof1<CalibrationTransformatorTOFQuadratic>(215.0, 3.9e5, c2);
    const double b = std::sqrt(1e12 / 3.9e5);
    // b is about 1601.3 and 2 |c2| is 0.04, so the peak lies near mass 1.6e9.
    const double peak = (b / (2.0 * -c2)) * (b / (2.0 * -c2));
    const auto range = quadratic->monotonicMassRange(100.0);
    EXPECT_EQ(0.0, range.first);
    EXPECT_LE(range.second, peak * (1.0 + 1e-12));
    // The end may be moved inward by less than 1e-4 of the peak; the bound above leaves room for
    // rounding only.
    EXPECT_GT(range.second, peak * (1.0 - 1e-4));
    // At the peak itself the discriminant is 0, and rounding could push it below, which RawToMass
    // reports as an error. The returned end must not run into that.
    EXPECT_NO_THROW(quadratic->RawToMass(quadratic->MassToRaw(range.second)));
    // The second argument does not matter here: 12345 gives the same range.
    EXPECT_EQ(range, quadratic->usableMassRange(100.0, 12345.0));

    // TOF2: the range starts at -c4; a mass with m0 + c4 < 0 has no range.
    const auto shifted = tof2<CalibrationTransformatorTOF2Linear>(215.0, 3.9e5, 0.0, 0.0, 0.5);
    EXPECT_EQ(-0.5, shifted->monotonicMassRange(100.0).first);
    try {
        // -0.75 + 0.5 = -0.25 would stand under the root, so there is no time to start from.
        shifted->monotonicMassRange(-0.75);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ("Mass->time mapping not defined for specified value of 'm0'", error.what());
    }
}

// Null constants are accepted at construction, and the error comes from a call that needs them.
// The blob type and the index-to-raw conversion still answer, the latter by returning the index
// unchanged.
TEST(CalibrationTransformatorTOF, ModelsWithoutConstantsReportInsteadOfCrashing) {
    const CalibrationTransformatorTOFQuadratic empty(nullptr, nullptr);
    EXPECT_THROW(empty.monotonicMassRange(100.0), std::invalid_argument);
    // std::invalid_argument derives from std::logic_error, so this line would accept either.
    EXPECT_THROW(empty.GetCalibrationType(), std::logic_error);
    EXPECT_EQ(1u, empty.GetBlobType());
    EXPECT_EQ(5.0, empty.DIndexToRaw(5.0));
}

}  // namespace
}  // namespace qorv::calibration::Transformation
