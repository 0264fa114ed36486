/*
 * Checks two range calculations: where a polynomial in the square root of mass plus shift stays
 * monotonic, and how a requested mass range shrinks until both ends convert. The second needs a
 * model whose failures are predictable, so a small conversion policy with configurable limits is
 * plugged into the transformator template. Its call counter is shared by all models and has to be
 * reset before it is read. The last test covers the errors from models that offer no ranges.
 */
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "ErrorKinds.hpp"
#include "PlainCalibrationConstants.hpp"
#include "TestModels.hpp"
#include "qorv/calibration/MassRanges.hpp"
#include "qorv/test/ErrorKinds.hpp"
#include "qorv/test/LogCapture.hpp"
#include "transformation/TransformatorImpl.hpp"

namespace qorv::calibration::testing {

// raw = mass, and converting back fails outside [c0, c1] (c0, c1 of the constants); counts the
// round trips it is asked for.
struct ConvertibleBetween {
    // Being static, the counter can be raised from the const conversion below and read without
    // access to the model's policy object.
    static inline std::atomic<int> conversions{0};

    // The two linear coefficients are reused as limits, not as a line. A failed cast gives an
    // empty pointer, so the constants must implement the linear interface.
    void UpdateFunctionalConstants(ICalibrationConstantsFunctionalPtr functional) {
        const auto linear =
            boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalComputationLinear>(
                functional);
        low = linear->GetC0();
        high = linear->GetC1();
    }
    double MassToRaw(double mass) const {
        ++conversions;
        return mass;
    }
    double RawToMass(double raw) const {
        // The negated form also rejects NaN, for which both comparisons are false.
        if (!(raw >= low && raw <= high)) {
            throw std::logic_error("not convertible");
        }
        return raw;
    }

    double low = 0.0;
    double high = 0.0;
};

class RangeTestModel final : public TestModel<RangeTestModel, ConvertibleBetween> {
  public:
    using TestModel::TestModel;
    std::unique_ptr<ICloneable> Clone() const override {
        return std::make_unique<RangeTestModel>(*this);
    }
};

}  // namespace qorv::calibration::testing

namespace qorv::calibration::Transformation {
// Instantiates the template's members for this test-only policy combination. It stands in this
// namespace because an explicit instantiation must appear in a namespace enclosing its template.
template class Transformator<testing::RangeTestModel, testing::ConvertibleBetween, RILinear,
                             ConstantsSettingNoAction>;
}  // namespace qorv::calibration::Transformation

namespace qorv::calibration {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Coefficients run from the constant term upward, so {1.0, 2.0} is 1 + 2x. The degree is one less
// than their number, so the list must not be empty.
vigra::Polynomial<double> polynomial(std::initializer_list<double> ascending) {
    return vigra::Polynomial<double>(ascending.begin(),
                                     static_cast<unsigned>(ascending.size() - 1));
}

testing::RangeTestModel convertibleBetween(double low, double high) {
    return testing::RangeTestModel(testing::plainFunctional({low, high}), nullptr);
}

TEST(MonotonicPolyShiftedSqrtRange, NegativeShiftedMassIsRejected) {
    const auto rising = polynomial({1.0, 2.0});
    // Here x would be the square root of -10 + 5 = -5, which has no real value.
    EXPECT_EQ(qorv::test::tracedErrorText<std::runtime_error>(
                  [&] { monotonicPolyShiftedSqrtRange(rising, -10.0, 5.0); }),
              "Mass->time mapping not defined for specified value of 'm0'");
    // m0 = -shift is x = 0 and allowed: a line has no limits, so masses from -shift upward.
    const auto range = monotonicPolyShiftedSqrtRange(rising, -5.0, 5.0);
    EXPECT_EQ(-5.0, range.first);
    EXPECT_EQ(kInfinity, range.second);
}

TEST(MonotonicPolyShiftedSqrtRange, BoundsAreTheSquaredDerivativeRootsLessTheShift) {
    // p(x) = x - x^3 / 30 rises for |x| < sqrt(10).
    const auto cubic = polynomial({0.0, 1.0, 0.0, -1.0 / 30.0});
    // The start mass gives x = sqrt(3 + 1) = 2, inside the rising part. The upper root sqrt(10)
    // maps back to 10 - 1 = 9.
    const auto range = monotonicPolyShiftedSqrtRange(cubic, 3.0, 1.0);
    EXPECT_DOUBLE_EQ(-1.0, range.first);  // the root -sqrt(10) counts as x = 0
    EXPECT_DOUBLE_EQ(9.0, range.second);
    // With no shift, x = sqrt(20) is about 4.47, beyond the turning point at about 3.16, so no
    // range can be given.
    EXPECT_THROW(monotonicPolyShiftedSqrtRange(cubic, 20.0, 0.0), std::runtime_error);
}

TEST(MonotonicPolyShiftedSqrtRange, TracesTheXAndTheMassRange) {
    const auto line = [](const std::string& text) {
        // Only the end of each line is compared, so whatever precedes the level is left open.
        return ::testing::EndsWith("[TRACE] qorv.calibration_core.monotonicPolySqrtRange: " + text +
                                   "\n");
    };
    qorv::test::LogCapture capture;
    monotonicPolyShiftedSqrtRange(polynomial({0.0, 1.0, 0.0, -1.0 / 30.0}), 3.0, 1.0);
    monotonicPolyShiftedSqrtRange(polynomial({1.0, 2.0}), 4.0, 0.5);
    // Each call logs the x range first and the mass range second. The x range still shows the
    // negative root, while the mass range already treats it as zero.
    EXPECT_THAT(capture.lines(),
                ::testing::ElementsAre(line("Calculated monotonic x range is: [-3.16228,3.16228]"),
                                       line("Calculated monotonic mass range is: [-1,9]"),
                                       line("Calculated monotonic x range is: [-inf,inf]"),
                                       line("Calculated monotonic mass range is: [-0.5,inf]")));
}

TEST(NarrowUsableMassRange, EqualEndsAreReturnedWithoutConverting) {
    const auto model = convertibleBetween(3.05, 1e6);
    testing::ConvertibleBetween::conversions = 0;
    // Mass 1.0 lies below the convertible limit of 3.05, so an attempted round trip would throw;
    // the zero count confirms none was started.
    EXPECT_EQ(std::make_pair(1.0, 1.0), narrowUsableMassRange(model, {1.0, 1.0}));
    EXPECT_EQ(0, testing::ConvertibleBetween::conversions.load());
}

TEST(NarrowUsableMassRange, LowEndStepsUpByATenthUntilItConverts) {
    const auto model = convertibleBetween(3.05, 1e6);
    const auto range = narrowUsableMassRange(model, {0.0, 1000.0});
    // Steps of 0.1 from 0.0 fail up to 3.0 and first succeed at 3.1. The tolerance absorbs the
    // rounding of repeated additions.
    EXPECT_NEAR(3.1, range.first, 1e-9);
    EXPECT_EQ(1000.0, range.second);
}

TEST(NarrowUsableMassRange, InfiniteHighEndStartsAtTheLargestDouble) {
    const auto model = convertibleBetween(0.0, 1.5e308);
    const auto range = narrowUsableMassRange(model, {10.0, kInfinity});
    EXPECT_EQ(10.0, range.first);
    // The end must come down from about 1.8e308 to the limit without overshooting it by more than
    // one part in 100,000.
    EXPECT_LE(range.second, 1.5e308);
    EXPECT_GT(range.second, 1.5e308 * (1.0 - 1e-5));
    const auto untouched =
        narrowUsableMassRange(convertibleBetween(0.0, kInfinity), {10.0, kInfinity});
    EXPECT_EQ(kInfinity, untouched.second);  // an end that converts is never moved
}

TEST(NarrowUsableMassRange, WithNothingConvertibleTheEndsMeet) {
    // With the lower limit above the upper one, no value satisfies both, so every conversion back
    // throws. The search must still finish, and the test leaves open where the ends meet.
    const auto model = convertibleBetween(100.0, 50.0);
    const auto range = narrowUsableMassRange(model, {0.0, 2.0});
    EXPECT_EQ(range.first, range.second);
}

TEST(MassRangeDefaults, ModelsWithoutRangesSayTheyHaveNone) {
    const auto model = convertibleBetween(0.0, 1.0);
    // Calling through the interface reaches the defaults inherited by a model that defines no
    // ranges of its own.
    const ICalibrationTransformator& transformator = model;
    EXPECT_EQ(qorv::test::tracedErrorText<std::runtime_error>(
                  [&] { transformator.monotonicMassRange(1.0); }),
              "monotonicMassRange() not yet implemented for this particular transformator.");
    EXPECT_EQ(
        qorv::test::errorText<std::runtime_error>([&] { transformator.usableMassRange(1.0, 2.0); }),
        "usableMassRange() not yet implemented for this particular transformator.");
}

}  // namespace
}  // namespace qorv::calibration
