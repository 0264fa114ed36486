// Calibration quality figures and the management of decorators in chains, over the affine test
// model (mass = raw / 2 unless a test says otherwise).

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "FakeTransformators.hpp"
#include "qorv/calibration/ICalibrationTransformatorIndexBoundsChecker.hpp"
#include "qorv/calibration/ICalibrationTransformatorRawBoundsChecker.hpp"
#include "qorv/calibration/Transformation/CalibrationPolynomialQPX.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorIndexBoundsChecker.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorRawBoundsChecker.hpp"
#include "qorv/calibration/Utilities/CalibrationUtilities.hpp"

namespace qorv::calibration::test {
namespace {

using Transformation::CalibrationTransformatorIndexBoundsChecker;
using Transformation::CalibrationTransformatorRawBoundsChecker;

// For n = 2 the bias factor c4 is sqrt(2) * Gamma(1) / Gamma(1/2) = sqrt(2 / pi), so dividing by
// it multiplies by sqrt(pi / 2). That closed form lets the two-pair test do without log-gamma.
const double kPi = 3.14159265358979323846;

// GoogleTest builds a new fixture object for each test, so bounds set or checkers added in one
// test don't reach the next.
class CalibrationUtilitiesTest : public ::testing::Test {
  protected:
    ICalibrationUtilitiesPtr utilities = Utilities::createCalibrationUtilities();
    ICalibrationTransformatorPtr affine = makeAffine();

    // Raw values whose masses are 1, 2, ..., n.
    static std::vector<double> rawsOfMasses(std::size_t n) {
        // The model halves a raw value, so mass i needs raw 2 * i: n = 3 gives {2, 4, 6}. Counting
        // starts at 1, which keeps the masses positive.
        std::vector<double> raws;
        for (std::size_t i = 1; i <= n; ++i) {
            raws.push_back(2.0 * static_cast<double>(i));
        }
        return raws;
    }
};

// The bias-corrected standard deviation computed independently: sqrt(ss / (n - k)) / c4(n),
// c4(n) = sqrt(2 / (n - 1)) * Gamma(n / 2) / Gamma((n - 1) / 2), through log-gamma.
double referenceCorrected(double sumOfSquares, double n, double k) {
    // The difference of the logarithms is exponentiated, not the ratio of two Gamma values, so
    // this reference doesn't overflow for large n. It needs n > 1, since n = 1 divides by zero.
    const double c4 =
        std::sqrt(2.0 / (n - 1.0)) * std::exp(std::lgamma(n / 2.0) - std::lgamma((n - 1.0) / 2.0));
    // k is subtracted only in the divisor under the root, while c4 depends on n alone. The caller
    // has to keep n > k.
    return std::sqrt(sumOfSquares / (n - k)) / c4;
}

TEST_F(CalibrationUtilitiesTest, TwoPairsGiveThePlainAndTheCorrectedDeviation) {
    // Masses 1 and 2 against references 1.3 and 1.6: residuals 0.3 and -0.4.
    const std::vector<double> raws = {2.0, 4.0};
    const std::vector<double> references = {1.3, 1.6};
    // The plain deviation divides by n - 1, which is 1 here, so s = sqrt(0.09 + 0.16) = 0.5.
    const double s = std::sqrt(0.3 * 0.3 + 0.4 * 0.4);
    EXPECT_NEAR(utilities->ComputeStandardDeviation(affine, raws, references), s, 1e-15);
    // With k = 1 the divisor n - k equals the plain form's n - 1, so the two results differ by the
    // bias factor alone.
    EXPECT_NEAR(utilities->ComputeCorrectedStandardDeviation(affine, raws, references, 1),
                s * std::sqrt(kPi / 2.0), 1e-15);
    // Each residual is divided by its own reference before squaring: about 230769 and exactly
    // 250000 ppm, together about 340000. Figures of that size are why the ppm checks allow 1e-6
    // where the absolute ones allow 1e-15.
    const double ppm = std::hypot(0.3 / 1.3 * 1e6, 0.4 / 1.6 * 1e6);
    EXPECT_NEAR(utilities->ComputeStandardDeviationPPM(affine, raws, references), ppm, 1e-6);
    EXPECT_NEAR(utilities->ComputeCorrectedStandardDeviationPPM(affine, raws, references, 1),
                ppm * std::sqrt(kPi / 2.0), 1e-6);
}

TEST_F(CalibrationUtilitiesTest, CorrectedDeviationMatchesTheBiasFactorUpTo343Pairs) {
    // 343 is the largest count whose Gamma(n / 2), here Gamma(171.5), still fits a double; the
    // next test covers 344.
    for (const std::size_t n : {3u, 10u, 100u, 343u}) {
        const std::vector<double> raws = rawsOfMasses(n);
        std::vector<double> references;
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            // The pattern mixes signs and sizes: i = 0, 1, 2, 3 give 0, -0.02, -0.04, 0.03. No
            // residual is larger than 0.12 in size, so each reference stays positive and its pair
            // counts in full.
            const double residual = (i % 3 == 0 ? 0.01 : -0.02) * static_cast<double>(i % 7);
            references.push_back(static_cast<double>(i + 1) + residual);
            sum += residual * residual;
        }
        // Both values stay below the smallest n, so n - k is at least 3 - 2 = 1.
        for (const std::uint32_t k : {0u, 2u}) {
            const double expected =
                referenceCorrected(sum, static_cast<double>(n), static_cast<double>(k));
            // The tolerance is relative, so it stays equally strict for every n and k.
            EXPECT_NEAR(utilities->ComputeCorrectedStandardDeviation(affine, raws, references, k),
                        expected, 1e-12 * expected)
                << "n = " << n << ", k = " << k;
        }
    }
}

TEST_F(CalibrationUtilitiesTest, CorrectedDeviationFailsWhereTheGammaFunctionCannotServe) {
    // Gamma(172) is 171!, about 1.24e309, above the largest double of about 1.8e308. The failure
    // is reported as -1, which no real deviation can equal.
    const std::vector<double> references344(344, 1.0);
    EXPECT_EQ(
        utilities->ComputeCorrectedStandardDeviation(affine, rawsOfMasses(344), references344, 1),
        -1.0)
        << "Gamma(172) overflows";
    EXPECT_EQ(utilities->ComputeCorrectedStandardDeviationPPM(affine, rawsOfMasses(344),
                                                              references344, 1),
              -1.0);
    // With n = 1 and k = 0 the divisor n - k is 1 and would pass, so it is Gamma((n - 1) / 2) =
    // Gamma(0) that makes this case fail.
    EXPECT_EQ(utilities->ComputeCorrectedStandardDeviation(affine, {2.0}, {1.5}, 0), -1.0)
        << "the pole of Gamma at 0";
    // Two pairs with k = 2 leave n - k = 0, so there is nothing to divide by, although both Gamma
    // values are finite.
    EXPECT_EQ(utilities->ComputeCorrectedStandardDeviation(affine, {2.0, 4.0}, {1.5, 2.5}, 2), -1.0)
        << "n <= k";
}

TEST_F(CalibrationUtilitiesTest, NonPositiveReferencesCountWithResidualZeroExceptInThePlainForm) {
    // Masses 1, 2, 3 against 1.5, 0 and 3: residuals 0.5, (-2 or 0), 0.
    const std::vector<double> raws = {2.0, 4.0, 6.0};
    const std::vector<double> references = {1.5, 0.0, 3.0};
    // The plain form keeps the residual 0 - 2 = -2 of the second pair, giving (0.25 + 4) / 2 under
    // the root.
    EXPECT_NEAR(utilities->ComputeStandardDeviation(affine, raws, references),
                std::sqrt((0.25 + 4.0) / 2.0), 1e-15);
    // The pair with reference 0 adds nothing to the sum but still counts in n: the sum is 0.25 and
    // n is 3, not 2.
    EXPECT_NEAR(utilities->ComputeCorrectedStandardDeviation(affine, raws, references, 1),
                referenceCorrected(0.25, 3.0, 1.0), 1e-15);
    // The ppm form can't divide by a reference of 0, so even without the bias correction that pair
    // has residual zero. The divisor is still n - 1 = 2.
    EXPECT_NEAR(utilities->ComputeStandardDeviationPPM(affine, raws, references),
                std::sqrt(std::pow(0.5 / 1.5 * 1e6, 2) / 2.0), 1e-6);
    EXPECT_NEAR(utilities->ComputeCorrectedStandardDeviationPPM(affine, raws, references, 0),
                referenceCorrected(std::pow(0.5 / 1.5 * 1e6, 2), 3.0, 0.0), 1e-6);
}

TEST_F(CalibrationUtilitiesTest, OnlyTheFirstPairsOfTheShorterInputCount) {
    // Two pairs remain, with masses 1 and 2 against 1.5 and 2.5, so the sum 0.25 + 0.25 is divided
    // by 1. Had the surplus raw value or the 99.0 below been used, the result would change.
    EXPECT_NEAR(utilities->ComputeStandardDeviation(affine, {2.0, 4.0, 6.0}, {1.5, 2.5}),
                std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(utilities->ComputeStandardDeviation(affine, {2.0, 4.0}, {1.5, 2.5, 99.0}),
                std::sqrt(0.5), 1e-15);
    // One pair has residual 0.5 but n - 1 = 0, so the plain form answers 0 instead of dividing.
    // Empty input gives 0 as well, not the -1 of a failure.
    EXPECT_EQ(utilities->ComputeStandardDeviation(affine, {2.0}, {1.5}), 0.0);
    EXPECT_EQ(utilities->ComputeStandardDeviationPPM(affine, {}, {}), 0.0);
    // The old element shows that the output vector is replaced, not appended to. Its new length is
    // that of the shorter input.
    std::vector<double> errors = {42.0};
    utilities->ComputeMassErrorsPPM(affine, {2.0, 4.0, 6.0}, {0.5, 0.0}, errors);
    // Mass 1 against 0.5 is off by 0.5 / 0.5 * 1e6 = 1e6 ppm, and the reference 0 yields an error
    // of 0.
    EXPECT_EQ(errors, (std::vector<double>{1e6, 0.0}));
}

TEST_F(CalibrationUtilitiesTest, AFailingConversionGivesMinusOneOrPassesOn) {
    AffineModel failing;
    // Raw values 2 and 4 still convert and only 6 fails, so the failure comes after part of the
    // sum could have been formed.
    failing.failAboveRaw = 5.0;
    const ICalibrationTransformatorPtr bad = makeAffine(failing);
    const std::vector<double> raws = {2.0, 4.0, 6.0};
    // The references equal the model's masses, so a working conversion would give a plain
    // deviation of 0; the -1 can only come from the failure.
    const std::vector<double> references = {1.0, 2.0, 3.0};
    EXPECT_EQ(utilities->ComputeStandardDeviation(bad, raws, references), -1.0);
    EXPECT_EQ(utilities->ComputeStandardDeviationPPM(bad, raws, references), -1.0);
    EXPECT_EQ(utilities->ComputeCorrectedStandardDeviation(bad, raws, references, 1), -1.0);
    EXPECT_EQ(utilities->ComputeCorrectedStandardDeviationPPM(bad, raws, references, 1), -1.0);
    // The deviation methods turn the exception into -1, but the mass error methods let it through.
    // Callers of these two must handle it themselves.
    EXPECT_THROW(utilities->ComputeMassErrorPPM(bad, 6.0, 3.0), std::runtime_error);
    std::vector<double> errors;
    EXPECT_THROW(utilities->ComputeMassErrorsPPM(bad, raws, references, errors),
                 std::runtime_error);
}

TEST_F(CalibrationUtilitiesTest, MassErrorIsRelativeToThePositiveReference) {
    // Mass 1000 against 999 gives about +1001 ppm: the error is positive when the computed mass is
    // above the reference.
    EXPECT_DOUBLE_EQ(utilities->ComputeMassErrorPPM(affine, 2000.0, 999.0), 1e6 / 999.0);
    EXPECT_EQ(utilities->ComputeMassErrorPPM(affine, 2000.0, 0.0), 0.0);
    EXPECT_EQ(utilities->ComputeMassErrorPPM(affine, 2000.0, -5.0), 0.0);
}

TEST_F(CalibrationUtilitiesTest, SetIndexBoundsUpdatesTheCheckerOfTheChainOrAddsOne) {
    // The chain is QPX(index(affine)), so the index checker has to be found below the head.
    const auto chain = boost::make_shared<FakeQPXDecorator>(
        boost::make_shared<CalibrationTransformatorIndexBoundsChecker>(affine, 0.0, 10.0),
        ICalibrationPolynomialQPXPtr(), true);
    const ICalibrationTransformatorPtr result = utilities->SetIndexBounds(chain, 3, 7);
    // The existing checker is changed in place and returned. A caller that replaced its chain by
    // this result would drop the QPX decorator in front of it.
    EXPECT_EQ(result.get(), chain->GetDecoratedTransformator()) << "the checker, not the head";
    double lower = 0.0;
    double upper = 0.0;
    ASSERT_TRUE(utilities->GetIndexBounds(chain, lower, upper));
    EXPECT_EQ(lower, 3.0);
    EXPECT_EQ(upper, 7.0);

    // No checker exists here, so the result is a new head around affine. The caller must keep
    // using the returned pointer to have the bounds.
    const ICalibrationTransformatorPtr added = utilities->SetIndexBounds(affine, 1.5, 2.5);
    const auto checker =
        boost::dynamic_pointer_cast<ICalibrationTransformatorIndexBoundsChecker>(added);
    ASSERT_TRUE(checker);
    EXPECT_EQ(checker->GetLowerBound(), 1.5);
    EXPECT_TRUE(checker->GetDecoratedTransformator()->IsEqual(affine));
    EXPECT_FALSE(utilities->HasIndexBoundsChecker(affine)) << "the given chain is unchanged";
}

TEST_F(CalibrationUtilitiesTest, BoundsGettersTruncateOrLeaveTheOutputsAlone) {
    // The fractional bounds matter for the integer overload below, which cuts toward zero: -3.7
    // becomes -3, not -4, and 10.9 becomes 10, not 11.
    const ICalibrationTransformatorPtr checker = utilities->SetIndexBounds(affine, -3.7, 10.9);
    std::int32_t lower = 0;
    std::int32_t upper = 0;
    ASSERT_TRUE(utilities->GetIndexBounds(checker, lower, upper));
    EXPECT_EQ(lower, -3);
    EXPECT_EQ(upper, 10);

    // Distinct start values reveal any write to the outputs when the search fails.
    double rawLower = 42.0;
    double rawUpper = 43.0;
    EXPECT_FALSE(utilities->GetRawBounds(checker, rawLower, rawUpper));
    EXPECT_EQ(rawLower, 42.0);
    EXPECT_EQ(rawUpper, 43.0);
    EXPECT_FALSE(utilities->HasRawBoundsChecker(checker));
    EXPECT_FALSE(utilities->FindRawBoundsChecker(checker));

    // Only the index checker exists so far, so a raw checker is put in front: raw(index(affine)).
    const ICalibrationTransformatorPtr raw = utilities->SetRawBounds(checker, 1.0, 2.0);
    ASSERT_TRUE(utilities->GetRawBounds(raw, rawLower, rawUpper));
    EXPECT_EQ(rawLower, 1.0);
    EXPECT_EQ(rawUpper, 2.0);
    EXPECT_TRUE(utilities->HasIndexBoundsChecker(raw)) << "found one level down";
    // Now the head itself is the raw checker, so the second call updates it and returns the same
    // pointer instead of adding another layer.
    EXPECT_EQ(utilities->SetRawBounds(raw, 5.0, 6.0), raw);
    EXPECT_EQ(utilities->FindRawBoundsChecker(raw)->GetUpperBound(), 6.0);
}

TEST_F(CalibrationUtilitiesTest, FoundCheckersKeepTheWholeChainAlive) {
    ICalibrationTransformatorPtr chain =
        boost::make_shared<CalibrationTransformatorRawBoundsChecker>(
            boost::make_shared<CalibrationTransformatorIndexBoundsChecker>(affine, 4.0, 5.0), 0.0,
            1.0);
    const auto found = utilities->FindIndexBoundsChecker(chain);
    // This drops the test's own reference to the head. The found pointer must therefore share
    // ownership, or the calls below would reach destroyed objects.
    chain.reset();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetLowerBound(), 4.0);
    // The call goes through the found checker to what it wraps, so that part of the chain has to
    // be alive too.
    EXPECT_EQ(found->GetDecoratedTransformator()->RawToDIndex(1000.0), 495.0);
}

TEST_F(CalibrationUtilitiesTest, RemovingACheckerTakesTheFirstOneOutOfTheChain) {
    const ICalibrationTransformatorPtr checker = utilities->SetIndexBounds(affine, 0.0, 1.0);
    const ICalibrationTransformatorPtr unwrapped = utilities->RemoveIndexBoundsChecker(checker);
    // The result is the very object the checker wrapped, not a copy, hence the comparison of
    // addresses.
    EXPECT_EQ(
        unwrapped.get(),
        dynamic_cast<ICalibrationTransformatorDecorator&>(*checker).GetDecoratedTransformator());

    // QPX(index(index(affine))): the outer index checker goes, the QPX decorator stays the head.
    const auto inner = boost::make_shared<CalibrationTransformatorIndexBoundsChecker>(affine, 0, 9);
    const auto qpx = boost::make_shared<FakeQPXDecorator>(
        boost::make_shared<CalibrationTransformatorIndexBoundsChecker>(inner, 1, 2),
        ICalibrationPolynomialQPXPtr(), true);
    // A checker below the head is unlinked by changing the decorator above it, so the head pointer
    // stays the same and every holder of the chain sees the removal.
    EXPECT_EQ(utilities->RemoveIndexBoundsChecker(qpx), qpx);
    double lower = 0.0;
    double upper = 0.0;
    // The search now reaches the inner checker with bounds 0 and 9; the removed one had 1 and 2.
    ASSERT_TRUE(utilities->GetIndexBounds(qpx, lower, upper));
    EXPECT_EQ(upper, 9.0) << "only the first checker was removed";
    EXPECT_EQ(utilities->RemoveIndexBoundsChecker(qpx), qpx);
    EXPECT_FALSE(utilities->HasIndexBoundsChecker(qpx));
    EXPECT_TRUE(qpx->GetDecoratedTransformator()->IsEqual(affine));

    // Without a checker the given pointer comes back, so callers can use the result in either
    // case.
    EXPECT_EQ(utilities->RemoveRawBoundsChecker(affine), affine) << "nothing to remove";
}

TEST_F(CalibrationUtilitiesTest, FindsTheFirstQPXDecoratorOfAChain) {
    const auto qpx =
        boost::make_shared<FakeQPXDecorator>(affine, ICalibrationPolynomialQPXPtr(), true);
    const auto chain = boost::make_shared<CalibrationTransformatorIndexBoundsChecker>(qpx, 0, 9);
    // The cast picks the overload for const pointers; the non-const one is exercised below. Both
    // return plain pointers, which don't keep the chain alive.
    const ICalibrationTransformatorQPX* found =
        utilities->FindQPXTransformator(static_cast<const ICalibrationTransformator*>(chain.get()));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(static_cast<const ICalibrationTransformator*>(found),
              chain->GetDecoratedTransformator());
    // The search includes its starting point: here the QPX decorator is the head itself.
    EXPECT_NE(utilities->FindQPXTransformator(static_cast<ICalibrationTransformator*>(qpx.get())),
              nullptr);
    EXPECT_TRUE(utilities->HasQPXTransformator(chain.get()));
    EXPECT_FALSE(utilities->HasQPXTransformator(affine.get()));
    EXPECT_FALSE(utilities->HasQPXTransformator(nullptr));
}

}  // namespace
}  // namespace qorv::calibration::test
