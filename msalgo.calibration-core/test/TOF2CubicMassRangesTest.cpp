/*
 * Checks the root finder findZeroInRange and the mass ranges and exact inversion of the cubic TOF2
 * model, whose time is c0 + B s + c2 s^2 + c3 s^3 with s = sqrt(m + c4) and B = sqrt(1e12 / c1).
 * The helper cubic() builds a model from three fixed coefficients and the two that a test varies,
 * and the expected values are worked out from that formula. The fast RawToMass rests on the
 * quadratic part, so the range tests ask where it stops agreeing with the exact curve. The tracing
 * tests read the model's log, so their LogCapture has to exist before the call under test.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ErrorKinds.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Cubic.hpp"
#include "qorv/calibration/Transformation/FindZeroInRange.hpp"
#include "qorv/test/ErrorKinds.hpp"
#include "qorv/test/LogCapture.hpp"

namespace qorv::calibration::Transformation {
namespace {

// With this c1, B is about 1601.28. c4 shifts the mass under the square root, so -0.35 is the
// lowest mass with a real time, and the time there is c0.
constexpr double kC0 = 215.375;
constexpr double kC1 = 3.9e5;
constexpr double kC4 = 0.35;

// The texts the model's logger wrote at `level`, without the record's head and line feed.
std::vector<std::string> logged(const qorv::test::LogCapture& capture, const std::string& level) {
    // The level is matched with its padding, so a warning has to be asked for as "WARN " with the
    // trailing blank.
    const std::string head =
        "[" + level + "] qorv.calibration_core.CalibrationTransformatorTOF2Cubic: ";
    std::vector<std::string> texts;
    for (const std::string& line : capture.lines()) {
        const auto at = line.find(head);
        if (at != std::string::npos) {
            // The final - 1 drops the line feed, which relies on the captured lines still carrying
            // theirs.
            texts.push_back(line.substr(at + head.size(), line.size() - at - head.size() - 1));
        }
    }
    return texts;
}

CalibrationTransformatorTOF2Cubic cubic(double c2, double c3) {
    return CalibrationTransformatorTOF2Cubic(
        Constants::createConstantsFunctionalTof2(kC0, kC1, c2, c3, kC4),
        Constants::createConstantsPhysicalTof(0.0, 1.0));
}

// A tolerance of 0 asks for the best root that doubles can give. Pure bisection would need about
// 50 halvings to shrink an interval of width 2 that far, so the limit of 20 steps also demands
// faster convergence.
TEST(FindZeroInRange, FindsTheRootToMachinePrecision) {
    std::uint32_t iterations = 0;
    const double root = findZeroInRange(
        0.0, 2.0, [](double x) { return x * x - 2.0; }, 0.0, 100, &iterations);
    EXPECT_NEAR(std::sqrt(2.0), root, 4.0 * std::numeric_limits<double>::epsilon());
    EXPECT_GT(iterations, 0u);
    EXPECT_LT(iterations, 20u);
}

// The step counter starts at 7 to prove that it is written even when no step is taken.
TEST(FindZeroInRange, WithoutStepsReturnsBAfterTwoEvaluations) {
    int evaluations = 0;
    std::uint32_t iterations = 7;
    const double result = findZeroInRange(
        1.0, 3.0,
        [&](double x) {
            ++evaluations;
            return x;
        },
        0.0, 0, &iterations);
    EXPECT_EQ(3.0, result);
    EXPECT_EQ(2, evaluations);
    EXPECT_EQ(0u, iterations);
    // Equal signs at both ends are not checked: some value comes back.
    EXPECT_TRUE(std::isfinite(findZeroInRange(
        0.0, 1.0, [](double x) { return x * x + 1.0; }, 0.0, 50)));
}

// The second row breaks both rules and expects the tolerance text, which fixes the order: tol is
// checked before the interval.
TEST(FindZeroInRange, RejectsANegativeToleranceAndAnEmptyInterval) {
    const auto identity = [](double x) { return x; };
    for (const auto& [a, b, tol, text] : {std::tuple<double, double, double, const char*>{
                                              0.0, 1.0, -1.0, "findZeroInRange(): tol < 0."},
                                          {1.0, 1.0, -1.0, "findZeroInRange(): tol < 0."},
                                          {1.0, 1.0, 0.0, "findZeroInRange(): b <= a."}}) {
        EXPECT_EQ(qorv::test::plainErrorText<std::runtime_error>(
                      [&] { findZeroInRange(a, b, identity, tol, 10); }),
                  text);
    }
}

// With c2 = c3 = 0 the polynomial in s is linear, and the exact inversion refuses it instead of
// solving it directly.
TEST(TOF2CubicMassRanges, ExactInversionNeedsAtLeastAQuadratic) {
    const auto flat = cubic(0.0, 0.0);
    EXPECT_EQ(qorv::test::tracedErrorText<std::runtime_error>(
                  [&] { flat.exactRawToMass(1000.0, 0.0, 1e5); }),
              "Failed to determine roots of polynomial: order < 2.");
}

// A time 1e-6 below that of mass 100 belongs to a mass about 1.25e-8 below 100, just outside the
// range. The exact comparisons show that the end itself comes back, not the nearby root.
TEST(TOF2CubicMassRanges, ExactInversionFindsTheMassAndSnapsRoundOffToTheNearerEnd) {
    const auto model = cubic(2.5e-4, 2e-3);
    for (double mass : {1.0, 57.5, 1234.0, 9876.5}) {
        EXPECT_NEAR(mass, model.exactRawToMass(model.MassToRaw(mass), -kC4, 1e5), 1e-10 * mass);
    }
    const double low = 100.0;
    const double high = 200.0;
    EXPECT_EQ(low, model.exactRawToMass(model.MassToRaw(low) - 1e-6, low, high));
    EXPECT_EQ(high, model.exactRawToMass(model.MassToRaw(high) + 1e-6, low, high));
}

TEST(TOF2CubicMassRanges, MonotonicRangeOfTheCubic) {
    // c3 < 0: the time peaks where B + 2 c2 s + 3 c3 s^2 = 0.
    const double c3 = -1e-3;
    const auto model = cubic(0.0, c3);
    const double b = std::sqrt(1e12 / kC1);
    // With B = 1601.28 and c3 = -1e-3 the peak is at s = sqrt(1601.28 / 0.003), about 730.6, so
    // the range ends near mass 533760.
    const double peak = std::sqrt(-b / (3.0 * c3));
    const auto range = model.monotonicMassRange(500.0);
    EXPECT_EQ(-kC4, range.first);
    EXPECT_NEAR(peak * peak - kC4, range.second, 1e-9 * peak * peak);
}

TEST(TOF2CubicMassRanges, WithoutErrorBoundTheEndsLoseOneMassUnit) {
    // Both the cubic and its quadratic part rise for every mass: the times run from c0 to
    // infinity, whose mass becomes the largest double.
    const auto model = cubic(2.5e-4, 4e-9);
    const auto range = model.usableMassRange(1000.0, 0.0);
    // The lower end is -0.35 + 1 = 0.65. At the upper end a single unit is lost in rounding, so
    // the largest double stays as it is.
    EXPECT_DOUBLE_EQ(1.0 - kC4, range.first);
    EXPECT_EQ(std::numeric_limits<double>::max(), range.second);
}

TEST(TOF2CubicMassRanges, AnErrorBoundRestrictsTheRangeWhereTheFastInverseDrifts) {
    // c2 < 0 bounds the quadratic approximation at sqrt(m + c4) = B / (2 |c2|); the large c3
    // makes the fast inverse drift towards that end.
    const auto model = cubic(-2.0, 2e-3);
    const auto roundTripError = [&](double mass) {
        return std::abs(model.RawToMass(model.MassToRaw(mass)) - mass);
    };
    const auto open = model.usableMassRange(1000.0, 0.0);
    const auto loose = model.usableMassRange(1000.0, 1e-3);
    const auto tight = model.usableMassRange(1000.0, 1e-6);
    // The drift is confined to high masses, so a bound moves only the upper end, and a smaller
    // bound moves it further down.
    EXPECT_EQ(open.first, tight.first);
    EXPECT_LT(tight.second, loose.second);
    EXPECT_LT(loose.second, open.second);
    EXPECT_GT(tight.second, 1000.0);
    EXPECT_LE(roundTripError(tight.second), 1e-6 * 1.01);
    // One percent further out the bound is already broken, so the range is not cut shorter than
    // needed. The factor 1.01 on the errors leaves room for the end being found numerically.
    EXPECT_GT(roundTripError(tight.second * 1.01), 1e-6);
    EXPECT_LE(roundTripError(loose.second), 1e-3 * 1.01);
}

// The error at mass_inside has to meet the bound already. 50000 lies below the vertex near 160256,
// yet its round trip is off by more than 1e-6.
TEST(TOF2CubicMassRanges, AMassInsideThatAlreadyFailsTheBoundIsAnError) {
    const auto model = cubic(-2.0, 2e-3);
    EXPECT_EQ(qorv::test::tracedErrorText<std::runtime_error>(
                  [&] { model.usableMassRange(50000.0, 1e-6); }),
              "usableMassRange(): round-trip error at specified mass inside range already too "
              "large");
}

TEST(TOF2CubicMassRanges, UsableMonotonicRangeIntersectsApproximateAndExact) {
    const auto model = cubic(-2.0, 2e-3);
    const double b = std::sqrt(1e12 / kC1);
    const double vertex = b / 4.0;  // of the quadratic approximation
    const auto masses = model.getUsableMonotonicMassRange(1000.0);
    EXPECT_EQ(-kC4, masses.first);
    EXPECT_NEAR(vertex * vertex - kC4, masses.second, 1e-9 * vertex * vertex);
    const auto times = model.getUsableMonotonicTimeRange({100.0, 400.0});
    // The usable times run from the later of the two starts to the earlier of the two ends. At
    // mass 100 the cubic term adds about 2.0, so the exact start wins; at mass 400 it adds about
    // 16, so the quadratic end wins.
    EXPECT_EQ(model.MassToRaw(100.0), times.first);  // the cubic term adds time
    const double u = std::sqrt(400.0 + kC4);
    EXPECT_DOUBLE_EQ((-2.0 * u + b) * u + kC0, times.second);
}

TEST(TOF2CubicMassRanges, RoundOffHandlingIsTraced) {
    const auto model = cubic(2.5e-4, 2e-3);
    const double low = 100.0;
    const double high = 200.0;
    const double t = model.MassToRaw(high) + 1e-6;
    qorv::test::LogCapture capture;
    EXPECT_EQ(high, model.exactRawToMass(t, low, high));
    const auto texts = logged(capture, "TRACE");
    ASSERT_EQ(3u, texts.size());
    // The real roots at 16 digits, each followed by a blank; one is sqrt(high + c4).
    const std::string rootsHead = "Round-off handling; roots = ";
    ASSERT_EQ(0u, texts[0].rfind(rootsHead, 0)) << texts[0];
    std::istringstream roots(texts[0].substr(rootsHead.size()));
    bool found = false;
    for (std::string root; roots >> root;) {
        // The shift of 1e-6 in time moves the root by about 6.2e-10, which stays within 1e-9. The
        // length check rules out the default six digits, which would give "14.1545".
        if (std::abs(std::stod(root) - std::sqrt(high + kC4)) < 1e-9) {
            found = true;
            EXPECT_GE(root.size(), 12u) << root;
        }
    }
    EXPECT_TRUE(found) << texts[0];
    EXPECT_EQ(' ', texts[0].back());
    std::ostringstream times;
    times << std::setprecision(20) << "- time = " << t << ", " << model.MassToRaw(low) << ", "
          << model.MassToRaw(high);
    EXPECT_EQ(times.str(), texts[1]);
    EXPECT_EQ("- choosing upper boundary.", texts[2]);
}

TEST(TOF2CubicMassRanges, UsableRangeTracesItsSteps) {
    // Each expected text appears, in this order, among the model's TRACE records.
    const auto expectInOrder = [](const std::vector<std::string>& texts,
                                  const std::vector<std::string>& expected) {
        auto at = texts.begin();
        for (const std::string& text : expected) {
            // The search resumes at the match, so other records may lie in between. The assertion
            // leaves just this lambda, and the calling test goes on.
            at = std::find(at, texts.end(), text);
            ASSERT_NE(texts.end(), at) << "missing or out of order: " << text;
        }
    };
    {
        qorv::test::LogCapture capture;
        cubic(2.5e-4, 4e-9).usableMassRange(1000.0, 0.0);
        std::ostringstream constants;
        // The model writes its constants with 20 digits but the ranges with the default six, hence
        // a stream here and plain literals below.
        constants << std::setprecision(20) << kC0 << ' ' << kC1 << ' ' << 2.5e-4 << ' ' << 4e-9
                  << ' ' << kC4;
        expectInOrder(
            logged(capture, "TRACE"),
            {"usableMassRange() for " + constants.str() +
                 ", mass_inside = 1000, acceptable_error = 0",
             "getUsableMonotonicMassRange(1000)", "monotonic range approx = [ -0.35 / inf ]",
             "       monotonic range = [ -0.35 / inf ]", "getUsableMonotonicTimeRange(-0.35, inf)",
             "     time range approx = [ 215.375 / inf ]",
             "      time range exact = [ 215.375 / inf ]",
             "     usable time range = [ 215.375 / inf ]", "[ -0.35 / 1.79769e+308 ]"});
        EXPECT_TRUE(logged(capture, "WARN ").empty());
    }
    {
        qorv::test::LogCapture capture;
        const auto range = cubic(-2.0, 2e-3).usableMassRange(1000.0, 1e-6);
        std::ostringstream restricted;
        restricted << "Restricted round-trip error => [ " << range.first << " / " << range.second
                   << " ]";
        const auto texts = logged(capture, "TRACE");
        expectInOrder(texts,
                      {"need to restrict right-hand end of allowed range", restricted.str()});
        // The lower end already meets the bound, so its restriction must not be traced.
        EXPECT_EQ(texts.end(), std::find(texts.begin(), texts.end(),
                                         "need to restrict left-hand end of allowed range"));
    }
}

TEST(TOF2CubicMassRanges, TimeRangesThatDoNotOverlapGiveAnEmptyRangeAndOneWarning) {
    // Without c2 and c3 the approximate time of an unbounded mass is inf * 0: not a number, so
    // the time ranges cannot overlap.
    qorv::test::LogCapture capture;
    // The failure is reported as the pair 0 / 0 and a warning, not as an exception, so a caller
    // has to test for the empty range.
    EXPECT_EQ(std::make_pair(0.0, 0.0), cubic(0.0, 0.0).usableMassRange(1000.0, 1e-6));
    EXPECT_THAT(
        logged(capture, "WARN "),
        ::testing::ElementsAre("Usable time ranges don't overlap. Bad quadratic approximation."));
}

}  // namespace
}  // namespace qorv::calibration::Transformation
