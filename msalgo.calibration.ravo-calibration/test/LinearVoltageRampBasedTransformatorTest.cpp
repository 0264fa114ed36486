/*
 * Compares the calibration with a second implementation of its formula, built from the curve and
 * its two tangents. Two fixtures share coefficients and differ in ramp polarity, so their results
 * can be held against each other. Other tests cover range conversion, rounding and saturation of
 * the scan range, and what the setters replace or keep. Refusals are checked both by error text
 * and by the state left behind.
 */
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qorv/test/ErrorKinds.hpp"

#include "qorv/calibration/ravo/Transformation.hpp"

namespace qorv::calibration::ravo {
namespace {

using qorv::test::tracedErrorText;

// The window of 60 to 180 V lies inside the fixtures' 50 to 200 V, so scans within the ramp reach
// the curve and both straight lines.
constexpr double kC0 = 0.5;
constexpr double kC1 = 100.0;
constexpr double kVmin = 60.0;
constexpr double kVmax = 180.0;
constexpr double kTransitTime = 2.5;

// The model inside the window, written independently: 1/K0 = 1 / (c0 + c1 / V).
double insideModel(double v) {
    return 1.0 / (kC0 + kC1 / v);
}
// Derivative of insideModel, from the quotient form v / (v * kC0 + kC1).
double insideSlope(double v) {
    return kC1 / ((v * kC0 + kC1) * (v * kC0 + kC1));
}
// The model continued as the tangent lines at the window's ends.
double continuedModel(double v) {
    if (v <= kVmin) {
        return insideModel(kVmin) + (v - kVmin) * insideSlope(kVmin);
    }
    if (v >= kVmax) {
        return insideModel(kVmax) + (v - kVmax) * insideSlope(kVmax);
    }
    return insideModel(v);
}

// Falls by 0.15 V per scan from scan 10 to scan 1010, before the shift by the transit time.
ILinearVoltageRampBasedTransformatorPtr positiveModel() {
    return createLinearVoltageRampBasedTransformator(LinearVoltageRamp(10, 1000, 200.0, 50.0),
                                                     kTransitTime, kC0, kC1, kVmin, kVmax);
}
// Same scans and coefficients with both voltages negated; the window stays positive because it
// applies to the polarity-corrected voltage.
ILinearVoltageRampBasedTransformatorPtr negativeModel() {
    return createLinearVoltageRampBasedTransformator(LinearVoltageRamp(10, 1000, -200.0, -50.0),
                                                     kTransitTime, kC0, kC1, kVmin, kVmax);
}

TEST(LinearVoltageRampBasedTransformatorTest, OneOverK0InsideAndOutsideTheWindow) {
    const auto model = positiveModel();
    // The voltages sit on both ends, just beside them and far outside, where a wrong choice of
    // branch would show.
    for (const double v :
         {10.0, 40.0, 59.0, 60.0, 61.0, 100.0, 150.0, 179.5, 180.0, 190.0, 400.0}) {
        EXPECT_NEAR(model->voltageToOneOverK0(v), continuedModel(v), 1e-14) << v;
        // Feeds the independent model's value into the inverse, so a matching error in both
        // directions can't cancel out. The tolerance scales with the voltage.
        EXPECT_NEAR(model->oneOverK0ToVoltage(continuedModel(v)), v, 1e-9 * v) << v;
    }
    // Continuous at both ends, linear beyond them.
    EXPECT_NEAR(model->voltageToOneOverK0(kVmin), insideModel(kVmin), 1e-15);
    EXPECT_NEAR(model->voltageToOneOverK0(kVmax), insideModel(kVmax), 1e-15);
    // Equal 10 V steps below the window must raise 1/K0 equally; the pair after it does the same
    // above the window with 50 V steps.
    const double below = model->voltageToOneOverK0(20.0) - model->voltageToOneOverK0(10.0);
    EXPECT_NEAR(model->voltageToOneOverK0(30.0) - model->voltageToOneOverK0(20.0), below, 1e-14);
    const double above = model->voltageToOneOverK0(300.0) - model->voltageToOneOverK0(250.0);
    EXPECT_NEAR(model->voltageToOneOverK0(350.0) - model->voltageToOneOverK0(300.0), above, 1e-14);
}

TEST(LinearVoltageRampBasedTransformatorTest, NegativeRampMirrorsThePositiveOne) {
    const auto positive = positiveModel();
    const auto negative = negativeModel();
    for (const double v : {20.0, 60.0, 99.0, 180.0, 260.0}) {
        // Exact equality holds because multiplying by -1 does not round, so both objects evaluate
        // the same model at the same V'.
        EXPECT_EQ(negative->voltageToOneOverK0(-v), positive->voltageToOneOverK0(v));
        const double k = positive->voltageToOneOverK0(v);
        EXPECT_LT(negative->oneOverK0ToVoltage(k), 0.0);
        EXPECT_NEAR(negative->oneOverK0ToVoltage(k), -v, 1e-9 * v);
    }
}

TEST(LinearVoltageRampBasedTransformatorTest, ScanNumbersFollowTheRampShiftedByTheTransitTime) {
    // The list owns the two unique_ptrs; they can't be copied, so the loop binds by reference.
    for (const auto& model : {positiveModel(), negativeModel()}) {
        const LinearVoltageRamp ramp = model->getVoltageRamp();
        // Inside the ramp, at its ends and beyond it on both sides.
        for (const double scan : {0.0, 12.5, 300.0, 1012.5, 1500.0}) {
            const double voltage = ramp.voltage(scan - kTransitTime);
            EXPECT_DOUBLE_EQ(model->scanNumToVoltage(scan), voltage);
            EXPECT_NEAR(model->voltageToScanNum(voltage), scan, 1e-9);
            // The independent model expects V', so the negative ramp's voltage is negated. At scan
            // 1500 the extrapolated positive ramp has already passed zero, to about -23 V, and the
            // lower line still gives an invertible value.
            const double k = continuedModel(ramp.isNegative() ? -voltage : voltage);
            EXPECT_NEAR(model->scanNumToOneOverK0(scan), k, 1e-14);
            EXPECT_NEAR(model->oneOverK0ToScanNum(k), scan, 1e-7);
        }
        // Scan 10 is the delay, so vstart shows up at 12.5 and, 1000 cycles later, vend at 1012.5.
        EXPECT_DOUBLE_EQ(model->scanNumToVoltage(10 + kTransitTime), ramp.vstart());
        EXPECT_DOUBLE_EQ(model->scanNumToVoltage(1010 + kTransitTime), ramp.vend());
    }
}

TEST(LinearVoltageRampBasedTransformatorTest, RangeFormsConvertEveryScanOfTheRange) {
    const auto model = positiveModel();
    // Starts with two stale values to show that the range call replaces the contents instead of
    // appending.
    std::vector<double> voltages{1.0, 2.0};
    std::vector<double> mobilities;
    model->scanNumToVoltageRange(voltages, -3, 7);
    model->scanNumToOneOverK0Range(mobilities, -3, 7);
    ASSERT_EQ(voltages.size(), 10u);
    ASSERT_EQ(mobilities.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        // Element k belongs to scan k - 3; negative scans are valid input and simply extend the
        // line.
        EXPECT_EQ(voltages[k], model->scanNumToVoltage(k - 3));
        EXPECT_EQ(mobilities[k], model->scanNumToOneOverK0(k - 3));
    }
    // An empty range is no error and clears the ten values from before.
    model->scanNumToVoltageRange(voltages, 5, 5);
    EXPECT_TRUE(voltages.empty());
    // Pointers to the interface's members let one loop check both range forms; the calls still
    // dispatch virtually.
    for (const auto& range :
         {&ITransformator::scanNumToVoltageRange, &ITransformator::scanNumToOneOverK0Range}) {
        std::vector<double> out{1.0};
        EXPECT_EQ(tracedErrorText<std::invalid_argument>([&] { ((*model).*range)(out, 5, 4); }),
                  "end must be >= begin.");
    }
}

TEST(LinearVoltageRampBasedTransformatorTest, ScanNumberRangeIsTheRampWidenedToWholeScans) {
    const auto model = createLinearVoltageRampBasedTransformator(
        LinearVoltageRamp(2, 10, 100.0, 50.0), 0.5, kC0, kC1, kVmin, kVmax);
    // floor(2 + 0.5) = 2 and ceil(12 + 0.5) = 13.
    EXPECT_EQ(model->getScanNumRange(), std::make_pair(2, 13));
    // A negative transit time moves the range down: floor(1.75) = 1 and ceil(11.75) = 12.
    model->setTransitTime(-0.25);
    EXPECT_EQ(model->getScanNumRange(), std::make_pair(1, 12));
    // NaN survives the addition, floor and ceil, so both ends become the lowest int.
    model->setTransitTime(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(model->getScanNumRange(),
              std::make_pair(std::numeric_limits<int>::min(), std::numeric_limits<int>::min()));
    // Far beyond int, so both ends saturate at the highest value instead of reaching an undefined
    // cast.
    model->setTransitTime(1e300);
    EXPECT_EQ(model->getScanNumRange(),
              std::make_pair(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()));
}

TEST(LinearVoltageRampBasedTransformatorTest, AccessorsAndText) {
    const auto model = positiveModel();
    EXPECT_EQ(model->getModelType(), 2);
    EXPECT_EQ(model->getDegree(), 1);
    EXPECT_EQ(model->getTransitTime(), kTransitTime);
    EXPECT_EQ(model->getCoefficients(), (std::vector<double>{kC0, kC1, kVmin, kVmax}));
    // The default stream format drops trailing zeros, which is why 200.0 appears as 200.
    EXPECT_EQ(model->toString(),
              "[ ILinearVoltageRampBasedTransformator: transit time = 2.5 TOF scans\n"
              "  [ LinearVoltageRamp: ndelay = 10, ncycles = 1000, voltage = 200 ... 50 (pol=+) ]\n"
              "  [ coeffs = 0.5, 100, 60, 180 ] ]");
}

TEST(LinearVoltageRampBasedTransformatorTest, SettingTheRampKeepsCoefficientsAndTakesItsPolarity) {
    const auto model = positiveModel();
    const double before = model->voltageToOneOverK0(100.0);
    // The new ramp also flips the polarity. A stale sign would turn -100 V into V' = -100 and land
    // on the lower line instead of the curve.
    model->setVoltageRamp(LinearVoltageRamp(0, 500, -300.0, -30.0));
    EXPECT_EQ(model->getCoefficients(), (std::vector<double>{kC0, kC1, kVmin, kVmax}));
    EXPECT_EQ(model->voltageToOneOverK0(-100.0), before);
    // Scan 2.5 less the transit time is 0, the new ramp's delay, so vstart is expected.
    EXPECT_DOUBLE_EQ(model->scanNumToVoltage(kTransitTime), -300.0);
}

// One refused coefficient vector, which may have the wrong length, and the exact text expected for
// it.
struct CoefficientCase {
    std::vector<double> coefficients;
    const char* error;
};

TEST(LinearVoltageRampBasedTransformatorTest, RefusedCoefficientsKeepTheOldState) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Listed in the order of the checks. The NaN rows get as far as the continuation, since the
    // earlier comparisons are false for NaN.
    const CoefficientCase cases[] = {
        {{1.0, 2.0, 3.0}, "Only polynomials of degree 1 supported currently."},
        {{1.0, 2.0, 3.0, 4.0, 5.0}, "Only polynomials of degree 1 supported currently."},
        {{}, "Only polynomials of degree 1 supported currently."},
        {{0.5, 0.0, 10.0, 100.0}, "c1, vmin and vmax must be strictly positive."},
        {{0.5, 100.0, -1.0, 100.0}, "c1, vmin and vmax must be strictly positive."},
        {{0.5, 100.0, 10.0, 0.0}, "c1, vmin and vmax must be strictly positive."},
        {{0.5, 100.0, 100.0, 100.0}, "vmax must be larger than vmin."},
        {{0.5, 100.0, 120.0, 100.0}, "vmax must be larger than vmin."},
        {{-1.0, 100.0, 10.0, 100.0}, "vmax is too large."},
        {{-1.0, 100.0, 10.0, 150.0}, "vmax is too large."},
        // The slope at vmin underflows to 0.
        {{1e200, 1e-300, 1.0, 2.0}, "Slopes at vmin and vmax must be strictly positive."},
        {{0.5, 100.0, 10.0, nan}, "x1 must be > x0."},
        {{nan, 100.0, 10.0, 100.0}, "slopes must be non-zero and have same sign."},
    };
    const auto model = positiveModel();
    // One voltage below the window, two inside and one above, so a change to the curve or to
    // either line would be noticed.
    const std::vector<double> voltages{20.0, 100.0, 170.0, 250.0};
    std::vector<double> before;
    for (const double v : voltages) {
        before.push_back(model->voltageToOneOverK0(v));
    }
    // The same model goes through all the cases, so a refusal that altered it would also show in
    // later rounds.
    for (const CoefficientCase& c : cases) {
        EXPECT_EQ(
            tracedErrorText<std::invalid_argument>([&] { model->setCoefficients(c.coefficients); }),
            c.error);
        EXPECT_EQ(model->getCoefficients(), (std::vector<double>{kC0, kC1, kVmin, kVmax}));
        for (std::size_t i = 0; i < voltages.size(); ++i) {
            EXPECT_EQ(model->voltageToOneOverK0(voltages[i]), before[i]) << c.error;
        }
        // Creation with the same values fails with the same text.
        const auto created = tracedErrorText<std::invalid_argument>([&] {
            // The ramp itself is valid, which leaves the coefficients as the cause of the
            // exception.
            createLinearVoltageRampBasedTransformator(LinearVoltageRamp(0, 10, 5.0, 1.0), 0.0,
                                                      c.coefficients);
        });
        EXPECT_EQ(created, c.error);
    }
    // A pole just beyond vmax is allowed.
    EXPECT_NO_THROW(model->setCoefficients({-1.0, 100.0, 10.0, 99.0}));
}

TEST(LinearVoltageRampBasedTransformatorTest, AcceptedCoefficientsReplaceModelAndContinuation) {
    const auto model = positiveModel();
    // Moves both window ends as well as the curve, so leftovers of the old model would give
    // different values below.
    model->setCoefficients({0.25, 50.0, 30.0, 90.0});
    EXPECT_EQ(model->getCoefficients(), (std::vector<double>{0.25, 50.0, 30.0, 90.0}));
    EXPECT_DOUBLE_EQ(model->voltageToOneOverK0(60.0), 1.0 / (0.25 + 50.0 / 60.0));
    // Value and tangent slope at the new upper end, 90 V. 120 V lies 30 V above it but inside the
    // old window, so an outdated continuation would follow the curve there.
    const double y1 = 1.0 / (0.25 + 50.0 / 90.0);
    const double slope1 = 50.0 / ((90.0 * 0.25 + 50.0) * (90.0 * 0.25 + 50.0));
    EXPECT_NEAR(model->voltageToOneOverK0(120.0), y1 + 30.0 * slope1, 1e-15);
}

}  // namespace
}  // namespace qorv::calibration::ravo
