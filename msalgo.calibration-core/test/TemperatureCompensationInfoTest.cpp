/*
 * Checks how a temperature compensation record is added to a calibration, read back and applied.
 * addTemperatureCompensationInfo returns a new calibration and leaves the given one alone, whereas
 * performTemperatureCompensation replaces the pointer passed to it and also alters the object that
 * pointer held. The results are compared with models built directly from coefficients scaled by
 * kFactor, through masses and indices. Further tests fix what is carried over, such as index
 * offset, polynomial and measurement mode information, and which calibrations are refused.
 */
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "ErrorKinds.hpp"
#include "ModelFixtures.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalLinear.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalLinear.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTemperatureCompensation.hpp"
#include "qorv/calibration/TemperatureCompensationInfo.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorFactory.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorQPX.hpp"
#include "qorv/calibration/Transformation/ForwardingDecorator.hpp"
#include "qorv/calibration/Transformation/MeasurementModeInfo.hpp"
#include "qorv/test/ErrorText.hpp"

namespace qorv::calibration::testing {
namespace {

namespace C = Constants;
using Transformation::CalibrationTransformatorFactory;

// These physical constants go into both the compensated and the expected models, so a difference
// in masses can come only from the functional coefficients.
constexpr double kTimeDelay = 2.0e4;
constexpr double kTimeBase = 100.0;
constexpr double kC0 = 1.5e4;
constexpr double kC1 = 0.25;
constexpr double kC2 = 1e-3;
constexpr double kC3 = 2e-6;
constexpr double kC4 = 0.5;

// Large correction factors (k - 1 = 1e-3), so that every coefficient's share of the masses, the
// small cubic one included, moves well beyond the comparison's tolerance.
const TemperatureCompensationInfo kInfo{{25.0, 30.0}, {1000.0, 2000.0}, 3};
// One temperature rises and the other falls by one degree, so the shares are -1000 and +2000 and
// kFactor is 1.001. A mistake in sign or pairing would change the sum.
const std::vector<double> kMeasured{26.0, 29.0};
// 1 + sum((reference - measured) * factor) / 1e6.
const double kFactor = 1.0 + ((25.0 - 26.0) * 1000.0 + (30.0 - 29.0) * 2000.0) / 1e6;

ICalibrationConstantsPhysicalPtr tofPhysical() {
    return C::createConstantsPhysicalTof(kTimeDelay, kTimeBase);
}

// The factory picks the model from the type of the functional constants, so the same call serves
// TOF1 here and TOF2 below.
ICalibrationTransformatorPtr tof1(double c0, double c1, double c2) {
    return CalibrationTransformatorFactory().createTransformator(
        C::createConstantsFunctionalTof1(c0, c1, c2), tofPhysical());
}

ICalibrationTransformatorPtr tof2(double c0, double c1, double c2, double c3, double c4) {
    return CalibrationTransformatorFactory().createTransformator(
        C::createConstantsFunctionalTof2(c0, c1, c2, c3, c4), tofPhysical());
}

// Masses of a spread of indices, and the indices of those masses, agree to a part in 1e13.
void expectSameMasses(const ICalibrationTransformator& actual,
                      const ICalibrationTransformator& expected) {
    // Thirteen indices are tried, from 1.0e5 to 1.264e6. The mass comes from the expected model
    // and feeds both directions, so an error in one direction cannot hide one in the other.
    for (double index = 1.0e5; index < 1.3e6; index += 9.7e4) {
        const double mass = expected.DIndexToMass(index);
        EXPECT_NEAR(actual.DIndexToMass(index), mass, 1e-13 * mass) << index;
        EXPECT_NEAR(actual.MassToDIndex(mass), expected.MassToDIndex(mass), 1e-13 * index) << mass;
    }
}

TEST(TemperatureCompensationInfo, Tof1MassesEqualTheDirectlyAdaptedModel) {
    ICalibrationTransformatorPtr compensated =
        addTemperatureCompensationInfo(tof1(kC0, kC1, kC2), kInfo);
    performTemperatureCompensation(compensated, kMeasured);
    // c1 is multiplied by the factor and c2 divided by it, while c0 stays. With 1.001, c1 goes
    // from 0.25 to 0.25025.
    expectSameMasses(*compensated, *tof1(kC0, kC1 * kFactor, kC2 / kFactor));
    const TemperatureCompensationInfo after = getTemperatureCompensationInfo(*compensated);
    // The new calibration records the measured temperatures in place of the reference ones and
    // still reports the requested mode 3.
    EXPECT_EQ(after.temperatures, kMeasured);
    EXPECT_EQ(after.mode, 3);
}

TEST(TemperatureCompensationInfo, Tof2MassesEqualTheDirectlyAdaptedModel) {
    ICalibrationTransformatorPtr compensated =
        addTemperatureCompensationInfo(tof2(kC0, kC1, kC2, kC3, kC4), kInfo);
    performTemperatureCompensation(compensated, kMeasured);
    // c3 is divided like c2. c4 is an offset to the mass and is not scaled.
    expectSameMasses(*compensated, *tof2(kC0, kC1 * kFactor, kC2 / kFactor, kC3 / kFactor, kC4));
}

// Each difference is zero, so the factor is exactly 1 and the masses have to stay those of the
// plain model.
TEST(TemperatureCompensationInfo, EqualTemperaturesChangeNothing) {
    const auto plain = tof1(kC0, kC1, kC2);
    ICalibrationTransformatorPtr compensated = addTemperatureCompensationInfo(plain, kInfo);
    performTemperatureCompensation(compensated, kInfo.temperatures);
    expectSameMasses(*compensated, *plain);
}

TEST(TemperatureCompensationInfo, RecordRoundTripsThroughTheConstants) {
    const auto plain = tof1(kC0, kC1, kC2);
    const auto compensated = addTemperatureCompensationInfo(plain, kInfo);
    const TemperatureCompensationInfo info = getTemperatureCompensationInfo(*compensated);
    EXPECT_EQ(info.temperatures, kInfo.temperatures);
    EXPECT_EQ(info.correctionFactors, kInfo.correctionFactors);
    EXPECT_EQ(info.mode, 3);
    // Adding the record changes the reported calibration type from 1 to 9, so code that branches
    // on the type sees a compensated TOF1 as something else.
    EXPECT_EQ(compensated->GetCalibrationType(), 9);
    // The given calibration stays as it was.
    EXPECT_EQ(plain->GetCalibrationType(), 1);
    EXPECT_EQ(getTemperatureCompensationInfo(*plain).mode, 0);
}

// Constants without a record give an empty one with mode 0 and no error, for TOF2 as well as for
// the trap model, so a caller can ask any of these and look at the mode.
TEST(TemperatureCompensationInfo, EmptyRecordForPlainConstantsAndModeZero) {
    const TemperatureCompensationInfo fromTof2 =
        getTemperatureCompensationInfo(*tof2(1, 2, 3, 4, 5));
    EXPECT_TRUE(fromTof2.temperatures.empty());
    EXPECT_EQ(fromTof2.mode, 0);
    const auto travine = CalibrationTransformatorFactory().createTransformatorTrap(1.0, 2.0);
    EXPECT_EQ(getTemperatureCompensationInfo(*travine).mode, 0);

    // Mode 0 counts as no record: the vectors given here do not come back.
    const auto modeZero = addTemperatureCompensationInfo(tof1(kC0, kC1, kC2), {{25.0}, {1.0}, 0});
    const TemperatureCompensationInfo none = getTemperatureCompensationInfo(*modeZero);
    EXPECT_TRUE(none.temperatures.empty());
    EXPECT_TRUE(none.correctionFactors.empty());

    // The mode is not checked when the record is added. It is converted on reading, so the error
    // for mode 4 appears only there.
    const auto modeFour = addTemperatureCompensationInfo(tof1(kC0, kC1, kC2), {{25.0}, {1.0}, 4});
    EXPECT_EQ(qorv::test::errorText<std::runtime_error>(
                  [&] { getTemperatureCompensationInfo(*modeFour); }),
              "ICalibrationConstantsFunctionalTemperatureCompensation::"
              "compensationModeFromInt: No such compensation mode: 4");
}

TEST(TemperatureCompensationInfo, PlainModelIsRebuiltByTheFactory) {
    const auto plain = tof1(kC0, kC1, kC2);
    plain->SetIndexOffset(3.0);
    plain->SetMeasurementModeInfo(Transformation::createMeasurementModeInfo(2, 1, 0, 0));
    const auto compensated = addTemperatureCompensationInfo(plain, kInfo);
    // The index offset and the mode information are not carried over to a rebuilt TOF1 model, so a
    // caller who needs them has to set them again. QPX behaves differently, as the next test
    // shows.
    EXPECT_EQ(compensated->GetIndexOffset(), 0.0);
    EXPECT_FALSE(compensated->GetMeasurementModeInfo());
    EXPECT_EQ(plain->GetIndexOffset(), 3.0);
}

TEST(TemperatureCompensationInfo, QpxKeepsPolynomialOffsetAndModeInformation) {
    const auto base = tof1(kC0, kC1, kC2);
    // The offset is set on the base alone; the 3.0 expected from the QPX models below comes from
    // there.
    base->SetIndexOffset(3.0);
    base->SetMeasurementModeInfo(Transformation::createMeasurementModeInfo(2, 1, 0, 0));
    const auto qpx = makeQpx(base, {0.2, 1e-4});
    qpx->SetSearchWidth(2.5);
    const auto compensated = addTemperatureCompensationInfo(qpx, kInfo);
    const auto* result = dynamic_cast<const ICalibrationTransformatorQPX*>(compensated.get());
    ASSERT_NE(result, nullptr);
    // The result must be a separate object, since the given one has to go on reporting mode 0.
    ASSERT_NE(compensated.get(), qpx.get());
    EXPECT_TRUE(result->GetPolynomial()->IsEqual(qpx->GetPolynomial()));
    EXPECT_EQ(result->GetSearchWidth(), 2.5);
    EXPECT_EQ(compensated->GetIndexOffset(), 3.0);
    ASSERT_TRUE(compensated->GetMeasurementModeInfo());
    EXPECT_EQ(compensated->GetMeasurementModeInfo()->GetPolarity(), 1);
    EXPECT_EQ(getTemperatureCompensationInfo(*compensated).mode, 3);
    EXPECT_EQ(getTemperatureCompensationInfo(*qpx).mode, 0);

    // Performing replaces the pointer it is given, so it works on a second, non-const one.
    ICalibrationTransformatorPtr measured = compensated;
    performTemperatureCompensation(measured, kMeasured);
    const auto* after = dynamic_cast<const ICalibrationTransformatorQPX*>(measured.get());
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->GetPolynomial()->IsEqual(qpx->GetPolynomial()));
    EXPECT_EQ(measured->GetIndexOffset(), 3.0);
    // Adding the record keeps the mode information of a QPX calibration, but performing the
    // compensation drops it. Polynomial and index offset survive both steps.
    EXPECT_FALSE(measured->GetMeasurementModeInfo());
    // The compensation reaches the wrapped model, and the correction still applies on top.
    const auto direct = tof1(kC0, kC1 * kFactor, kC2 / kFactor);
    // The comparison goes by index, so the expected base needs the same offset, or all masses
    // would be shifted.
    direct->SetIndexOffset(3.0);
    expectSameMasses(*measured, *makeQpx(direct, {0.2, 1e-4}));
}

// A decorator that changes nothing: stands for the bounds checkers.
class PassThrough final : public Transformation::ForwardingDecorator {
  public:
    explicit PassThrough(ICalibrationTransformatorPtr decorated)
        : ForwardingDecorator(std::move(decorated)) {}
    std::unique_ptr<ICloneable> Clone() const override {
        return std::make_unique<PassThrough>(*this);
    }
    bool IsEqual(ICalibrationTransformatorPtr) const override { return false; }
    std::string ToString() const override { return {}; }
};

// The catch takes runtime errors only. The std::invalid_argument for an empty pointer is a logic
// error and would pass through, which is why that case is tested separately with EXPECT_THROW.
void expectRuntimeError(const ICalibrationTransformatorPtr& transformator, const char* text) {
    try {
        addTemperatureCompensationInfo(transformator, kInfo);
        FAIL() << "no error for " << text;
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), text);
        EXPECT_TRUE(isTraced(error));
    }
}

TEST(TemperatureCompensationInfo, AddRefusesWhatItCannotCarry) {
    const CalibrationTransformatorFactory factory;
    // The inner call succeeds, and its result is the input that is refused, so a record cannot be
    // added twice.
    expectRuntimeError(addTemperatureCompensationInfo(tof1(kC0, kC1, kC2), kInfo),
                       "Already contains temp-comp info.");
    // TOF2 alone accepts a record and so does QPX over TOF1; only this combination has its own
    // refusal.
    expectRuntimeError(makeQpx(tof2(kC0, kC1, kC2, kC3, kC4), {0.1}), "TOF2+QPX not supported.");
    expectRuntimeError(factory.createTransformatorTrap(1.0, 2.0), "Non-supported strategy.");
    expectRuntimeError(factory.createTransformatorLinear(1.0, 2.0), "Non-supported strategy.");
    expectRuntimeError(factory.createTransformatorIcr(1000, 4, 0, false, 5e4, 9.5e5, 0.0, 2.0, 1e8),
                       "Non-supported strategy.");
    // Rebuilding would drop the decorator: refused instead.
    expectRuntimeError(boost::make_shared<PassThrough>(tof1(kC0, kC1, kC2)),
                       "Non-supported strategy.");
    EXPECT_THROW(addTemperatureCompensationInfo(ICalibrationTransformatorPtr(), kInfo),
                 std::invalid_argument);
}

TEST(TemperatureCompensationInfo, PerformReplacesTheCalibration) {
    const auto plain = tof1(kC0, kC1, kC2);
    ICalibrationTransformatorPtr compensated = addTemperatureCompensationInfo(plain, kInfo);
    compensated->SetIndexOffset(2.0);
    compensated->SetMeasurementModeInfo(Transformation::createMeasurementModeInfo(2, 0, 0, 0));
    // This second pointer keeps the old object alive. Without it the change made to that object
    // could not be observed after the replacement.
    const ICalibrationTransformatorPtr before = compensated;
    performTemperatureCompensation(compensated, kMeasured);
    EXPECT_NE(compensated.get(), before.get());
    EXPECT_EQ(compensated->GetIndexOffset(), 2.0);
    EXPECT_FALSE(compensated->GetMeasurementModeInfo());
    // The object held before carries the measured temperatures now (mode 2).
    const auto heldBefore = getTemperatureCompensationInfo(*before);
    EXPECT_EQ(heldBefore.temperatures, kMeasured);
    // The mode went from 3 to 2 on the old object, whereas the calibration that replaces it
    // reports 3.
    EXPECT_EQ(heldBefore.mode, 2);
}

TEST(TemperatureCompensationInfo, PerformRefusesPlainConstantsAndChangesNothing) {
    ICalibrationTransformatorPtr plain = tof1(kC0, kC1, kC2);
    const ICalibrationTransformatorPtr before = plain;
    try {
        performTemperatureCompensation(plain, kMeasured);
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "reference transformator lacks temperature-compensation functional constants");
        EXPECT_TRUE(isTraced(error));
    }
    // The refusal leaves the caller's pointer on the same object, so the plain calibration stays
    // usable after the error.
    EXPECT_EQ(plain.get(), before.get());
    EXPECT_EQ(plain->GetCalibrationType(), 1);
    ICalibrationTransformatorPtr empty;
    EXPECT_THROW(performTemperatureCompensation(empty, kMeasured), std::invalid_argument);
}

}  // namespace
}  // namespace qorv::calibration::testing
