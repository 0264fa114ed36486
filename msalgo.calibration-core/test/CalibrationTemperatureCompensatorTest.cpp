/*
 * Checks how a temperature compensator combines a stored reference calibration with a measured
 * one. The reference supplies the base and its index offset, while the measured side supplies
 * temperatures and physical constants, and the result is a separate transformator. A reference
 * must be set before Compensate can return anything, either by sharing the pointer or by cloning
 * the transformator. The helpers build TOF1 calibrations with and without temperature data, so
 * that each test can choose which side lacks it.
 */
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTemperatureCompensation.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/TemperatureCompensation/CalibrationTemperatureCompensator.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorFactory.hpp"
#include "qorv/calibration/Transformation/MeasurementModeInfo.hpp"

namespace qorv::calibration::testing {
namespace {

namespace C = Constants;
using TemperatureCompensation::CalibrationTemperatureCompensator;

// Temperatures and time delay are the only variable inputs, which lets a test tell from the result
// which side a value came from.
ICalibrationTransformatorPtr compensatedTof(std::vector<double> temperatures,
                                            double timeDelay = 2.0e4) {
    return Transformation::CalibrationTransformatorFactory().createTransformator(
        C::createConstantsFunctionalTof1TemperatureCompensation(1.5e4, 0.25, 1e-3, temperatures,
                                                                {10.0, 20.0}, 3),
        C::createConstantsPhysicalTof(timeDelay, 100.0));
}

// Uses the same TOF numbers as the compensated default but carries no temperatures or factors.
ICalibrationTransformatorPtr plainTof() {
    return Transformation::CalibrationTransformatorFactory().createTransformatorTof(
        2.0e4, 100.0, 1.5e4, 0.25, 1e-3);
}

// The cast result is dereferenced unchecked, so the argument must hold temperature-compensated
// constants.
std::vector<double> temperaturesOf(const ICalibrationTransformator& transformator) {
    return boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTemperatureCompensation>(
               transformator.GetFunctionalConstants())
        ->GetTemperatures();
}

TEST(CalibrationTemperatureCompensator, EmptyWithoutReferenceOrMeasuredCalibration) {
    CalibrationTemperatureCompensator compensator;
    // A missing reference and a null measured calibration both give an empty pointer, not an
    // exception.
    EXPECT_FALSE(compensator.Compensate(compensatedTof({25.0, 30.0})));
    compensator.SetReferenceTransformator(compensatedTof({25.0, 30.0}));
    EXPECT_FALSE(compensator.Compensate(ICalibrationTransformatorPtr()));
}

TEST(CalibrationTemperatureCompensator, PlainMeasuredCalibrationGivesACopyOfTheReference) {
    CalibrationTemperatureCompensator compensator;
    const auto reference = compensatedTof({25.0, 30.0});
    compensator.SetReferenceTransformator(reference);
    // Without measured temperatures there is nothing to compensate, so the result equals the
    // reference in value but is a different object.
    const auto result = compensator.Compensate(plainTof());
    ASSERT_TRUE(result);
    EXPECT_NE(result.get(), reference.get());
    EXPECT_TRUE(result->IsEqual(reference));
}

TEST(CalibrationTemperatureCompensator, ResultTakesMeasuredTemperaturesAndPhysicalConstants) {
    CalibrationTemperatureCompensator compensator;
    const auto reference = compensatedTof({25.0, 30.0});
    reference->SetIndexOffset(4.0);
    reference->SetMeasurementModeInfo(Transformation::createMeasurementModeInfo(2, 0, 0, 0));
    // Besides storing the reference, this setter copies its temperatures, factors and measurement
    // mode info into the compensator.
    compensator.SetReferenceFromTransformator(reference);
    EXPECT_EQ(compensator.GetReferenceTemperatures(), (std::vector<double>{25.0, 30.0}));
    EXPECT_EQ(compensator.GetTemperatureFactors(), (std::vector<double>{10.0, 20.0}));
    ASSERT_TRUE(compensator.GetMeasurementModeInfo());

    // Both the temperatures and the delay differ from the reference (2.0e4 there, 3.0e4 here), so
    // each check below identifies its source.
    const auto result = compensator.Compensate(compensatedTof({26.0, 29.0}, 3.0e4));
    ASSERT_TRUE(result);
    EXPECT_EQ(temperaturesOf(*result), (std::vector<double>{26.0, 29.0}));
    EXPECT_EQ(boost::dynamic_pointer_cast<ICalibrationConstantsPhysicalTOF>(
                  result->GetPhysicalConstants())
                  ->GetTimeDelay(),
              3.0e4);
    // The offset 4.0 comes from the reference, yet its measurement mode info is not carried into
    // the result.
    EXPECT_EQ(result->GetIndexOffset(), 4.0);
    EXPECT_FALSE(result->GetMeasurementModeInfo());
    // The reference itself is not changed.
    EXPECT_EQ(temperaturesOf(*compensator.GetReferenceTransformator()),
              (std::vector<double>{25.0, 30.0}));
}

TEST(CalibrationTemperatureCompensator, ReferenceFromTransformatorIsAClonePointerIsShared) {
    CalibrationTemperatureCompensator cloning;
    const auto reference = compensatedTof({25.0, 30.0});
    cloning.SetReferenceFromTransformator(reference);
    // The compensator cloned the reference before this change, so its own copy still reports
    // offset 0.
    reference->SetIndexOffset(9.0);
    EXPECT_EQ(cloning.GetReferenceTransformator()->GetIndexOffset(), 0.0);

    CalibrationTemperatureCompensator sharing;
    sharing.SetReferenceTransformator(reference);
    // Here the pointer itself is stored, so a later change by the caller shows through the
    // compensator.
    reference->SetIndexOffset(7.0);
    EXPECT_EQ(sharing.GetReferenceTransformator()->GetIndexOffset(), 7.0);

    // Plain constants keep the temperatures and factors set before.
    cloning.SetReferenceTemperatures({1.0});
    cloning.SetTemperatureFactors({2.0});
    cloning.SetReferenceFromTransformator(plainTof());
    EXPECT_EQ(cloning.GetReferenceTemperatures(), std::vector<double>{1.0});
    EXPECT_EQ(cloning.GetTemperatureFactors(), std::vector<double>{2.0});
    EXPECT_FALSE(cloning.GetMeasurementModeInfo());

    // Cloning the compensator is shallow with regard to the reference: both copies point to the
    // same transformator, and an edit through one is visible in the other.
    const std::unique_ptr<ICloneable> copy = sharing.Clone();
    EXPECT_EQ(dynamic_cast<const CalibrationTemperatureCompensator&>(*copy)
                  .GetReferenceTransformator()
                  .get(),
              reference.get());
}

TEST(CalibrationTemperatureCompensator, ReferenceWithoutTemperatureConstantsIsRefused) {
    CalibrationTemperatureCompensator compensator;
    // Setting a plain reference is accepted; the refusal comes only from Compensate, once the
    // measured side does have temperatures. The opposite mix, a plain measured calibration, is
    // allowed.
    compensator.SetReferenceTransformator(plainTof());
    EXPECT_THROW(compensator.Compensate(compensatedTof({26.0, 29.0})), std::invalid_argument);
}

}  // namespace
}  // namespace qorv::calibration::testing
