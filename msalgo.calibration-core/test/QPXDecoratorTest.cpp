/*
 * Checks the QPX decorator, which wraps a calibration and corrects its masses by a polynomial
 * offset. Going from mass to raw value or index, the forward function f adds the offset before the
 * wrapped calibration runs; coming back, the wrapped calibration runs first and f is then
 * inverted, by a single correction step or, where that is too coarse, by a search in a small
 * window. The parameterized tests compare both directions with an independent reference, and the
 * fixture tests hold each conversion to that composition. The remaining tests cover damping
 * outside the mass range, failed inversions in batches, cloning and the stored forms.
 */
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ErrorKinds.hpp"
#include "ModelFixtures.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/Functors/BatchTransformation.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTravine.hpp"
#include "qorv/calibration/Transformation/MeasurementModeInfo.hpp"
#include "qorv/sys/ThreadCount.hpp"
#include "qorv/test/ScopedThreadCount.hpp"

namespace qorv::calibration::testing {
namespace {

using Transformation::CalibrationTransformatorQPX;

// The reference gets this range explicitly while the decorators are mostly built with the default
// range of their helper, so the two must stay the same or the comparisons near the ends lose their
// meaning.
constexpr double kMinMass = 100.0;
constexpr double kMaxMass = 3000.0;
// The window search's agreement with the bisection reference.
constexpr double kInversionTolerance = 1e-9;
// The one-step correction p0 = 2m - f(m) is the precise mass when |m - f(p0)| is below this.
constexpr double kSingleStepTolerance = 1e-5;

// One polynomial for the parameterized tests, with coefficients in rising powers of the mass:
// {0.01, 2e-6, -1e-9} gives an offset of 0.01 + 0.0002 - 0.00001, about 0.0102 Da, at 100 Da.
struct InversionCase {
    const char* name;
    std::vector<double> coefficients;
};

// GoogleTest finds this function by argument-dependent lookup when it prints a parameter. Without
// it, failure messages would show the struct as raw bytes.
void PrintTo(const InversionCase& c, std::ostream* out) {
    *out << c.name;
}

// Offsets at the ends (100 Da, 3000 Da) and how the precise mass is found.
const InversionCase kInversionCases[] = {
    // 0.0102 and 0.007 Da, slope 2 ppm: the one-step correction.
    {"SmallSlope", {0.01, 2e-6, -1e-9}},
    // 0.301 and 4.1 Da, slope 1e-3: the one-step correction is too coarse, the search decides.
    {"LargeSlope", {0.2, 1e-3, 1e-7}},
    // -3 and +0.5 Da: the negative end governs the damping and the search window.
    {"NegativeEndOffset", {-3.0 - 100.0 * (3.5 / 2900.0), 3.5 / 2900.0}},
    {"ConstantOffset", {0.001}},
};

std::vector<double> inversionMasses() {
    // The hand-picked masses sit on and next to both range ends, where the offset changes from
    // polynomial to damped form. 97 is included because the -3 Da case maps 100 to it. The grid
    // adds 107 masses from 20 to 3973.8, some of them outside the range on either side.
    std::vector<double> masses{96.9, 97.0, 99.9, 100.0, 100.1, 1000.0, 2999.9, 3000.0, 3000.1};
    for (double m = 20.0; m <= 4000.0; m += 37.3) {
        masses.push_back(m);
    }
    return masses;
}

// A new row in the case table runs through both parameterized tests without further code.
class QPXInversion : public ::testing::TestWithParam<InversionCase> {};

TEST_P(QPXInversion, MatchesAnIndependentBisectionInsideAndOutsideTheRange) {
    const auto qpx = makeQpx(makeTofQuadratic(), GetParam().coefficients);
    const ReferenceCorrection reference(GetParam().coefficients, kMinMass, kMaxMass);
    for (const double mass : inversionMasses()) {
        const double precise = qpx->MassToPreciseMassImpl(mass);
        // The one-step value, to the last digit, whenever it passes its test; else the search.
        const double oneStep = 2.0 * mass - qpx->PreciseMassToMassImpl(mass);
        // This repeats the decorator's own acceptance test, so the check knows which path produced
        // the value. For LargeSlope at 1000 Da the offset is 1.3, p0 is 998.7 and f(p0) is about
        // 999.9984; the miss of 1.6e-3 is over 1e-5, so the search decides.
        if (std::abs(mass - qpx->PreciseMassToMassImpl(oneStep)) < kSingleStepTolerance) {
            EXPECT_EQ(precise, oneStep) << "mass " << mass;
            // An accepted one-step value may be off by nearly the acceptance bound, so it is held
            // to 1e-5 and skips the tighter checks meant for the search.
            EXPECT_NEAR(precise, static_cast<double>(reference.inverse(mass)), kSingleStepTolerance)
                << "mass " << mass;
            continue;
        }
        EXPECT_NEAR(precise, static_cast<double>(reference.inverse(mass)), kInversionTolerance)
            << "mass " << mass;
        // Sending the result forward again checks the inverse against the decorator's own f, in
        // addition to the reference.
        EXPECT_NEAR(qpx->PreciseMassToMassImpl(precise), mass, kInversionTolerance)
            << "mass " << mass;
    }
}

// Enough masses for four workers of the batches' grain.
std::vector<double> manyMasses() {
    std::vector<double> masses;
    // The integer division rounds down, and the added copy makes up for it, so the list always has
    // at least four grains of masses.
    const auto copies =
        4 * Functors::kBatchGrain / static_cast<std::int64_t>(inversionMasses().size()) + 1;
    for (std::int64_t copy = 0; copy < copies; ++copy) {
        for (const double mass : inversionMasses()) {
            // The small shift per copy makes repeated masses differ, so a value written to the
            // wrong place by a worker does not go unnoticed.
            masses.push_back(mass + 1e-3 * static_cast<double>(copy));
        }
    }
    return masses;
}

TEST_P(QPXInversion, ForwardFunctionAndBatchesAgreeWithTheScalarForms) {
    const auto qpx = makeQpx(makeTofQuadratic(), GetParam().coefficients);
    const ReferenceCorrection reference(GetParam().coefficients, kMinMass, kMaxMass);
    for (const double mass : inversionMasses()) {
        EXPECT_NEAR(qpx->PreciseMassToMassImpl(mass), static_cast<double>(reference(mass)), 1e-10)
            << "mass " << mass;
    }
    // The thread count is set before the batches run, so they can split the work instead of
    // depending on the machine's default.
    const qorv::test::ScopedThreadCount workers(4);
    const std::vector<double> masses = manyMasses();
    std::vector<double> precise;
    qpx->MassesToPreciseMasses(masses, precise);
    std::vector<double> uncorrected;
    qpx->PreciseMassesToMasses(masses, uncorrected);
    ASSERT_EQ(precise.size(), masses.size());
    ASSERT_EQ(uncorrected.size(), masses.size());
    for (std::size_t i = 0; i < masses.size(); ++i) {
        // Exact equality is intended: how the elements are divided among workers must not change a
        // single bit of a result.
        EXPECT_EQ(precise[i], qpx->MassToPreciseMassImpl(masses[i]));
        EXPECT_EQ(uncorrected[i], qpx->PreciseMassToMassImpl(masses[i]));
    }
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Polynomials, QPXInversion, ::testing::ValuesIn(kInversionCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// f(e + d) - (e + d) = D exp(-w d^2) beyond the upper end e.
double edgeCorrectionAt(const CalibrationTransformatorQPX& qpx, double distance) {
    // Subtracting p leaves the damped offset alone. For an offset of 2 Da and w = e / 16, a
    // distance of 1 Da gives 2 exp(-0.170), about 1.69.
    const double p = kMaxMass + distance;
    return qpx.PreciseMassToMassImpl(p) - p;
}

TEST(QPXDecorator, WidthFactorFollowsTheLargestEndOffset) {
    struct Case {
        std::vector<double> coefficients;
        double endOffset;
        double widthFactor;
    };
    // The expected factor is w = min(1, e / (4 D^2)), D being the larger magnitude of the two end
    // offsets. D = 2 gives e / 16 and D = 3 gives e / 36; D = 0 would divide by zero and takes the
    // cap of 1. In the last row the offset at the upper end is 0.5, while w still comes from the 3
    // at the lower end.
    const Case cases[] = {
        {{2.0}, 2.0, std::exp(1.0) / 16.0},
        {{0.001}, 0.001, 1.0},  // e / 4 / 1e-6 is capped at 1
        {{0.0}, 0.0, 1.0},
        // Magnitudes: the -3 Da end sets w although the upper end's offset is larger signed.
        {{-3.0 - 100.0 * (3.5 / 2900.0), 3.5 / 2900.0}, 0.5, std::exp(1.0) / 36.0},
    };
    for (const Case& c : cases) {
        const auto qpx = makeQpx(makeTofQuadratic(), c.coefficients);
        // At a distance of 1 Da the square of the distance is 1, so the damping is exp(-w) and the
        // width factor shows directly.
        EXPECT_NEAR(edgeCorrectionAt(*qpx, 1.0), c.endOffset * std::exp(-c.widthFactor), 1e-12)
            << c.coefficients[0];
    }
}

TEST(QPXDecorator, ConstantOffsetIsUndoneByTheFirstStep) {
    const auto qpx = makeQpx(makeTofQuadratic(), {0.001});
    EXPECT_NEAR(qpx->PreciseMassToMassImpl(1000.0), 1000.001, 1e-12);
    // With a constant offset c the step 2m - f(m) equals m - c, which is already the exact
    // inverse, so no search is needed.
    EXPECT_NEAR(qpx->MassToPreciseMassImpl(1000.001), 1000.0, 1e-12);
    const auto identity = makeQpx(makeTofQuadratic(), {0.0});
    EXPECT_EQ(identity->MassToPreciseMassImpl(1234.5), 1234.5);
}

TEST(QPXDecorator, NegativeEndOffsetOfThreeDaltonsConvertsThroughTheModel) {
    const auto base = makeTofQuadratic();
    const auto qpx = makeQpx(base, {-3.0 - 100.0 * (3.5 / 2900.0), 3.5 / 2900.0});
    std::vector<double> masses;
    // The masses run across the lower end at 100, so both the damped part below it and the
    // polynomial above it go through the wrapped model.
    for (double m = 90.0; m <= 110.0; m += 0.5) {
        masses.push_back(m);
    }
    std::vector<double> indices;
    ASSERT_NO_THROW(qpx->MassToDIndex(masses, indices));
    std::vector<double> back;
    ASSERT_NO_THROW(qpx->DIndexToMass(indices, back));
    // The one-step correction is accepted within its own bound.
    for (std::size_t i = 0; i < masses.size(); ++i) {
        EXPECT_NEAR(back[i], masses[i], kSingleStepTolerance) << masses[i];
    }
    // At the lower end the wrapped calibration sees the mass 3 Da lower.
    EXPECT_NEAR(qpx->MassToDIndex(100.0), base->MassToDIndex(97.0), 1e-6);
}

// Zero offsets at both ends and 21 Da in the middle: the search window of 1 Da cannot reach the
// precise mass of 1571 Da (about 1550 Da).
std::vector<double> bumpCoefficients() {
    // The offset is -3 + 3.1 - 0.1 = 0 at 100 Da, -3 + 93 - 90 = 0 at 3000 Da and peaks at 21.025
    // at 1550 Da. Since the search window follows the end offsets, it stays small however high the
    // middle rises.
    return {-3.0, 0.031, -1e-5};
}

TEST(QPXDecorator, MassWithoutPreciseMassInTheWindowRaises) {
    const auto qpx = makeQpx(makeTofQuadratic(), bumpCoefficients());
    try {
        // The single step gives about 1549.98, which f maps to 1571.0044. That misses by 4.4e-3,
        // more than the 1e-5 allowed, so the search takes over and finds no solution in its
        // window.
        qpx->MassToPreciseMassImpl(1571.0);
        FAIL() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "qpx polynomial could not be inverted in a unique way");
        EXPECT_TRUE(isTraced(error));
    }
    // The same failure passes through a whole conversion: f sends 1571 to about 1592.02, and the
    // way back would have to move 21 Da again.
    EXPECT_THROW(qpx->RawToMass(qpx->MassToRaw(1571.0)), std::logic_error);
}

TEST(QPXDecorator, ParallelBatchReportsFailureAndConvertsTheOtherElements) {
    const auto qpx = makeQpx(makeTofQuadratic(), bumpCoefficients());
    // The first and last masses lie outside the range, where the zero end offsets leave no
    // correction, so they convert to themselves and only the middle one fails.
    const std::vector<double> masses{50.0, 1571.0, 3500.0};

    // The output starts with the wrong size and an old value, which the batch has to replace even
    // though it ends in an error.
    std::vector<double> out{7.0};
    try {
        qpx->MassesToPreciseMasses(masses, out);
        FAIL() << "no error";
    } catch (const std::logic_error& error) {
        // A batch reports one general message in place of the failing element's own, unlike the
        // single-value call in the test above.
        EXPECT_STREQ(error.what(),
                     "a transformation failed, most likely due to bad calibration constants");
        EXPECT_TRUE(isTraced(error));
    }
    // In a separate output the failed element is left at 0, so a caller who catches the error can
    // use the other values but must not take the 0 for a mass.
    EXPECT_EQ(out, (std::vector<double>{50.0, 0.0, 3500.0}));

    std::vector<double> inPlace = masses;
    EXPECT_THROW(qpx->MassesToPreciseMasses(inPlace), std::logic_error);
    // In place, a failed element keeps its input value. The other two convert to themselves, so
    // the vector as a whole looks untouched.
    EXPECT_EQ(inPlace, masses);

    // Several workers: each failed element is left, every other one converted.
    const qorv::test::ScopedThreadCount workers(4);
    // Outside the range the bump's correction is zero: those masses convert.
    std::vector<double> many;
    // Every 97th mass fails, beginning with the first, which spreads the failures over the
    // workers' shares instead of gathering them in one.
    for (std::int64_t i = 0; i < 4 * Functors::kBatchGrain; ++i) {
        many.push_back(i % 97 == 0 ? 1571.0
                                   : (i % 2 == 0 ? 20.0 : 3500.0) + 1e-3 * static_cast<double>(i));
    }
    std::vector<double> corrected;
    // The error is raised only after the remaining elements have been converted: one failure must
    // not stop its own worker or the others.
    EXPECT_THROW(qpx->MassesToPreciseMasses(many, corrected), std::logic_error);
    ASSERT_EQ(corrected.size(), many.size());
    for (std::size_t i = 0; i < many.size(); ++i) {
        if (i % 97 == 0) {
            EXPECT_EQ(corrected[i], 0.0);
        } else {
            EXPECT_EQ(corrected[i], qpx->MassToPreciseMassImpl(many[i])) << i;
        }
    }
}

TEST(QPXDecorator, InsideAParallelRegionTheElementsOwnErrorPassesOut) {
    const auto qpx = makeQpx(makeTofQuadratic(), bumpCoefficients());
    // Declared outside the parallel region and therefore shared, so the one thread that runs the
    // block can hand its message out.
    std::string message;
#pragma omp parallel num_threads(2)
    {
#pragma omp single
        {
            std::vector<double> values{50.0, 1571.0, 3500.0};
            // The exception has to be caught inside the block, because OpenMP does not allow one
            // to leave the region it was thrown in.
            try {
                qpx->MassesToPreciseMasses(values);
            } catch (const std::logic_error& error) {
                message = error.what();
            }
        }
    }
    // Called from within a parallel region, the batch lets the element's own error through instead
    // of the general message it raises elsewhere.
    EXPECT_EQ(message, "qpx polynomial could not be inverted in a unique way");
}

// Shared setup for the conversion tests. The base is declared before the decorator because members
// are initialized in that order and the decorator is built from it.
class QPXSlots : public ::testing::Test {
  protected:
    ICalibrationTransformatorPtr base = makeTofQuadratic();
    boost::shared_ptr<CalibrationTransformatorQPX> qpx = makeQpx(base, {0.2, 1e-3, 1e-7});
    // 3200 lies above the range, so the damped offset is covered along with the polynomial one.
    std::vector<double> masses{150.0, 999.5, 2500.25, 3200.0};
    std::vector<double> raws{3.0e7, 5.0e7, 1.2e8};
    std::vector<double> dIndices{100000.25, 300000.5, 620000.0};
    std::vector<std::int32_t> indices{100000, 300000, 620000};
};

TEST_F(QPXSlots, MassConversionsCorrectAroundTheWrappedCalibration) {
    using Scalar = std::function<double(double)>;
    // Each row pairs the two vector forms of one conversion with the composition it must equal,
    // written out from single-value calls.
    struct Case {
        const char* name;
        std::function<void(const std::vector<double>&, std::vector<double>&)> vector;
        std::function<void(std::vector<double>&)> inPlace;
        Scalar expected;
        const std::vector<double>* input;
    };
    // Binding to const references also requires the conversions to be callable on a const
    // calibration.
    const auto& q = *qpx;
    const auto& b = *base;
    // Inputs that are masses pass through f before the wrapped calibration, and results that are
    // masses pass through the inverse after it. The last row involves no mass and must equal the
    // wrapped calibration alone.
    const Case cases[] = {
        {"MassToRaw", [&](auto& in, auto& out) { q.MassToRaw(in, out); },
         [&](auto& v) { q.MassToRaw(v); },
         [&](double m) { return b.MassToRaw(q.PreciseMassToMassImpl(m)); }, &masses},
        {"MassToDIndex", [&](auto& in, auto& out) { q.MassToDIndex(in, out); },
         [&](auto& v) { q.MassToDIndex(v); },
         [&](double m) { return b.MassToDIndex(q.PreciseMassToMassImpl(m)); }, &masses},
        {"RawToMass", [&](auto& in, auto& out) { q.RawToMass(in, out); },
         [&](auto& v) { q.RawToMass(v); },
         [&](double r) { return q.MassToPreciseMassImpl(b.RawToMass(r)); }, &raws},
        {"DIndexToMass", [&](auto& in, auto& out) { q.DIndexToMass(in, out); },
         [&](auto& v) { q.DIndexToMass(v); },
         [&](double d) { return q.MassToPreciseMassImpl(b.DIndexToMass(d)); }, &dIndices},
        {"DIndexToRaw", [&](auto& in, auto& out) { q.DIndexToRaw(in, out); },
         [&](auto& v) { q.DIndexToRaw(v); }, [&](double d) { return b.DIndexToRaw(d); }, &dIndices},
    };
    for (const Case& c : cases) {
        std::vector<double> out;
        c.vector(*c.input, out);
        std::vector<double> inPlace = *c.input;
        c.inPlace(inPlace);
        ASSERT_EQ(out.size(), c.input->size()) << c.name;
        for (std::size_t i = 0; i < c.input->size(); ++i) {
            const double expected = c.expected((*c.input)[i]);
            EXPECT_EQ(out[i], expected) << c.name << " " << i;
            EXPECT_EQ(inPlace[i], expected) << c.name << " " << i;
        }
    }
    EXPECT_EQ(q.RawToMass(5.0e7), q.MassToPreciseMassImpl(b.RawToMass(5.0e7)));
    EXPECT_EQ(q.MassToRaw(999.5), b.MassToRaw(q.PreciseMassToMassImpl(999.5)));
    EXPECT_EQ(q.MassToDIndex(999.5), b.MassToDIndex(q.PreciseMassToMassImpl(999.5)));
    EXPECT_EQ(q.MassToIndex(999.5), b.MassToIndex(q.PreciseMassToMassImpl(999.5)));
    EXPECT_EQ(q.DIndexToMass(3.5e5), q.MassToPreciseMassImpl(b.DIndexToMass(3.5e5)));
    EXPECT_EQ(q.IndexToMass(350000), q.MassToPreciseMassImpl(b.IndexToMass(350000)));
    // Neither raw values nor indices are masses, so these two conversions bypass the correction.
    EXPECT_EQ(q.IndexToRaw(350000), b.IndexToRaw(350000));
    EXPECT_EQ(q.RawToDIndex(5.0e7), b.RawToDIndex(5.0e7));
}

TEST_F(QPXSlots, IndexFormsCorrectEveryElement) {
    std::vector<std::int32_t> massIndices;
    qpx->MassToIndex(masses, massIndices);
    std::vector<double> fromIndices;
    qpx->IndexToMass(indices, fromIndices);
    std::vector<double> range;
    // Both bounds are inclusive: 350000 to 350009 gives the ten values expected below.
    qpx->IndexRangeToMass(350000, 350009, range);
    ASSERT_EQ(massIndices.size(), masses.size());
    for (std::size_t i = 0; i < masses.size(); ++i) {
        EXPECT_EQ(massIndices[i], qpx->MassToIndex(masses[i]));
    }
    for (std::size_t i = 0; i < indices.size(); ++i) {
        EXPECT_EQ(fromIndices[i], qpx->IndexToMass(indices[i]));
    }
    ASSERT_EQ(range.size(), 10u);
    for (std::int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(range[static_cast<std::size_t>(i)], qpx->IndexToMass(350000 + i));
    }
}

TEST_F(QPXSlots, WidthsAreMeasuredInCorrectedMasses) {
    const double mass = 1000.0;
    const double centre = qpx->MassToDIndex(mass);
    // The width is spread evenly around the centre, so 4 indices become 2 on each side, and both
    // edges are converted with the correction before they are subtracted. The absolute value keeps
    // the width positive even for a scale that runs the other way.
    EXPECT_DOUBLE_EQ(qpx->IndexWidthToMassWidth(mass, 4.0),
                     std::abs(qpx->DIndexToMass(centre + 2.0) - qpx->DIndexToMass(centre - 2.0)));
    EXPECT_DOUBLE_EQ(qpx->MassWidthToIndexWidth(mass, 0.5),
                     std::abs(qpx->MassToDIndex(1000.25) - qpx->MassToDIndex(999.75)));
}

TEST_F(QPXSlots, DisabledCorrectionIsTheWrappedCalibration) {
    // Switching the correction off turns f and its inverse into the identity, so results equal the
    // wrapped calibration's exactly and not just within a tolerance.
    qpx->SetUseQPX(false);
    EXPECT_EQ(qpx->MassToPreciseMassImpl(1000.0), 1000.0);
    EXPECT_EQ(qpx->PreciseMassToMassImpl(1000.0), 1000.0);
    EXPECT_EQ(qpx->MassToDIndex(1000.0), base->MassToDIndex(1000.0));
    EXPECT_EQ(qpx->DIndexToMass(3.5e5), base->DIndexToMass(3.5e5));
    EXPECT_NE(qpx->ToString().find(", useQpx = 0\n"), std::string::npos);
}

TEST_F(QPXSlots, KeepsItsOwnCloneOfTheWrappedCalibration) {
    const double before = qpx->MassToDIndex(1000.0);
    // The decorator works on a clone, so changing the caller's base afterwards moves neither its
    // results nor its index offset. The PSD decorator differs here, as it shares its base.
    base->SetIndexOffset(5.0);
    EXPECT_EQ(qpx->MassToDIndex(1000.0), before);
    EXPECT_EQ(qpx->GetIndexOffset(), 0.0);
}

TEST_F(QPXSlots, MassRangesAreNotKnown) {
    try {
        // Unlike the plain conversions, the range queries are not passed on to the wrapped
        // calibration, whose answer would be in uncorrected masses.
        qpx->monotonicMassRange(1000.0);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "monotonicMassRange() not yet implemented for this particular transformator.");
    }
    EXPECT_THROW(qpx->usableMassRange(1000.0, 0.0), std::runtime_error);
}

TEST_F(QPXSlots, EqualityComparesWrappedCalibrationAndPolynomialOnly) {
    const auto other = boost::make_shared<CalibrationTransformatorQPX>(*qpx);
    // Whether the correction is on and how wide it searches do not count for equality, so equal
    // decorators may still give different masses.
    other->SetUseQPX(false);
    other->SetSearchWidth(7.0);
    EXPECT_TRUE(qpx->IsEqual(other));
    EXPECT_FALSE(qpx->IsEqual(base));
    EXPECT_FALSE(qpx->IsEqual(makeQpx(base, {0.2, 1e-3})));
    EXPECT_FALSE(qpx->IsEqual(makeQpx(makeTofQuadratic(2e-3), {0.2, 1e-3, 1e-7})));
    EXPECT_FALSE(qpx->IsEqual(ICalibrationTransformatorPtr()));
}

TEST(QPXDecorator, CopyOfADisabledDecoratorExtrapolatesWithWidthOne) {
    const auto disabled = makeQpx(makeTofQuadratic(), {2.0});
    disabled->SetUseQPX(false);
    // The polynomial is set while the correction is off, and the copy is taken in that state.
    // Switching the copy on does not compute the width factor afterwards: it stays 1, giving 2
    // exp(-1), about 0.74 Da, where a decorator built with the correction on gives about 1.69.
    disabled->SetPolynomial(makePolynomial({2.0}));
    CalibrationTransformatorQPX copy(*disabled);
    copy.SetUseQPX(true);
    EXPECT_NEAR(edgeCorrectionAt(copy, 1.0), 2.0 * std::exp(-1.0), 1e-12);
    const auto enabled = makeQpx(makeTofQuadratic(), {2.0});
    EXPECT_NEAR(edgeCorrectionAt(*enabled, 1.0), 2.0 * std::exp(-std::exp(1.0) / 16.0), 1e-12);
}

TEST(QPXDecorator, PolynomialWithoutCoefficientsRemovesTheCorrection) {
    const auto base = makeTofQuadratic();
    const auto qpx = makeQpx(base, {0.5, 1e-4});
    // This first makes sure that there is a correction, 0.5 + 0.1 = 0.6 Da at 1000 Da, so the
    // checks after it cannot pass by accident.
    ASSERT_NE(qpx->PreciseMassToMassImpl(1000.0), 1000.0);
    qpx->SetPolynomial(makePolynomial({}, 200.0, 2000.0));
    EXPECT_EQ(qpx->PreciseMassToMassImpl(1000.0), 1000.0);
    EXPECT_EQ(qpx->MassToPreciseMassImpl(1000.0), 1000.0);
    EXPECT_EQ(qpx->MassToDIndex(1000.0), base->MassToDIndex(1000.0));
    EXPECT_TRUE(qpx->GetPolynomial()->GetCoefficients().empty());
    // Without coefficients there is no correction, but the new mass range is still stored and
    // returned.
    EXPECT_EQ(qpx->GetPolynomial()->GetMinMass(), 200.0);
    const auto fresh = makeQpx(base, {});
    EXPECT_EQ(fresh->PreciseMassToMassImpl(1000.0), 1000.0);
    // The two polynomials may carry different ranges, so no fixed answer is expected, only that
    // the decorators agree with their polynomials' own comparison.
    EXPECT_TRUE(qpx->IsEqual(fresh) == fresh->GetPolynomial()->IsEqual(qpx->GetPolynomial()));
}

TEST(QPXDecorator, PolynomialIsClonedInAndOut) {
    const auto polynomial = makePolynomial({0.5});
    const auto qpx =
        boost::make_shared<CalibrationTransformatorQPX>(makeTofQuadratic(), polynomial);
    // Neither the caller's polynomial nor the one returned by GetPolynomial is the decorator's
    // own. To change the correction, a caller must go through SetPolynomial.
    polynomial->SetCoefficients({9.0});
    EXPECT_EQ(qpx->GetPolynomial()->GetCoefficients(), std::vector<double>{0.5});
    qpx->GetPolynomial()->SetCoefficients({9.0});
    EXPECT_EQ(qpx->GetPolynomial()->GetCoefficients(), std::vector<double>{0.5});
    EXPECT_THROW(CalibrationTransformatorQPX(makeTofQuadratic(), ICalibrationPolynomialQPXPtr()),
                 std::invalid_argument);
    EXPECT_THROW(CalibrationTransformatorQPX(ICalibrationTransformatorPtr(), polynomial),
                 std::invalid_argument);
}

TEST(QPXDecorator, TextFormShowsFlagWrappedCalibrationAndPolynomial) {
    const auto base = makeTofQuadratic();
    const auto qpx = makeQpx(base, {0.5, 1e-4});
    const std::string text = qpx->ToString();
    // The wrapped calibration's type name and the flag share the first line, and the full texts of
    // the calibration and the polynomial follow it.
    const std::string head =
        "CalibrationTransformatorQPX[ V3.0CTOFCalibrationConstants, useQpx = 1\n";
    EXPECT_EQ(text, head + base->ToString() + qpx->GetPolynomial()->ToString() + "] \n");
}

TEST(QPXDecorator, BlockIsTheWrappedBlockFollowedByTheQpxBlock) {
    const auto travine = boost::make_shared<Transformation::CalibrationTransformatorTravineLinear>(
        Constants::createConstantsFunctionalTrap(1.0, 2.0, 0.0),
        Constants::createConstantsPhysicalTrap(3.0, 4.0));
    const auto qpx = makeQpx(travine, {0.5, 1e-4, -2e-9}, 150.0, 2500.0);
    qpx->SetUseQPX(false);
    std::vector<unsigned char> blob{0xAB};
    qpx->SerializeToBlob(blob);
    // One byte was there before, which shows that the blob is appended to. Then come 40 bytes of
    // the Travine block, 40 of the QPX header and 8 for each of the three coefficients.
    ASSERT_EQ(blob.size(), 1u + 40u + 40u + 3u * 8u);
    EXPECT_EQ(blob[0], 0xAB);
    EXPECT_EQ(doubleAt(blob, 1 + 24), 3.0);  // begin raw mass of the Travine block
    // Offsets from here on count from the start of the QPX block, which follows directly after the
    // wrapped one.
    const std::size_t q = 1 + 40;
    EXPECT_EQ(doubleAt(blob, q + 0), 0.5);     // c0
    EXPECT_EQ(doubleAt(blob, q + 8), -2e-9);   // c2
    EXPECT_EQ(doubleAt(blob, q + 16), 150.0);  // minMass
    EXPECT_EQ(doubleAt(blob, q + 24), 2500.0);
    EXPECT_EQ(blob[q + 32], 0);  // use flag
    EXPECT_EQ(blob[q + 33], 0);
    EXPECT_EQ(unsignedAt(blob, q + 34, 2), 3u);
    // This field stays at 40 for the empty polynomial below as well, so it does not count the
    // coefficient bytes.
    EXPECT_EQ(unsignedAt(blob, q + 36, 4), 40u);
    // The coefficient array starts 40 bytes into the block, so the second coefficient is at 48.
    // The first and third also appear in the header.
    EXPECT_EQ(doubleAt(blob, q + 48), 1e-4);
    EXPECT_EQ(qpx->GetBlobType(), 0x1001);
    EXPECT_EQ(qpx->GetSerializationPraefix(), "V3.0CTravineCalibrationConstants");

    std::vector<unsigned char> empty;
    makeQpx(travine, {})->SerializeToBlob(empty);
    // Without coefficients only the two 40-byte parts remain. The flag is now at 40 + 32 = 72 and
    // reads 1, as this decorator was not switched off.
    ASSERT_EQ(empty.size(), 80u);
    EXPECT_EQ(empty[72], 1);
    EXPECT_EQ(unsignedAt(empty, 74, 2), 0u);
    EXPECT_EQ(unsignedAt(empty, 76, 4), 40u);

    // Here the old content is replaced by the wrapped calibration's complete record, whereas the
    // PSD decorator's data text is appended.
    std::string data = "kept?";
    qpx->SerializeDataToString(data);
    std::string record;
    travine->SerializeToString(record);
    EXPECT_EQ(data, record);
}

TEST(QPXDecorator, RecordCarriesTheQpxBlockAndTheWrappedDataText) {
    const auto travine = boost::make_shared<Transformation::CalibrationTransformatorTravineLinear>(
        Constants::createConstantsFunctionalTrap(1.0, 2.0, 0.0),
        Constants::createConstantsPhysicalTrap(3.0, 4.0));
    const auto qpx = makeQpx(travine, {0.5, 0.25});
    std::string data;
    travine->SerializeDataToString(data);
    std::string record = "replaced";
    qpx->SerializeToString(record);
    // The order is the number of coefficients less one. The c2 field is written even for a
    // polynomial with two coefficients and is then 0, and the wrapped calibration's data text
    // follows after the end mark.
    EXPECT_EQ(record,
              "V3.0CCalibrator 2 1 0 0 -2147483648 2147483647  V1.0CQPXData  Order 1 vCoeff "
              "V1.0VectorDouble 2 0.5 0.25  c2 0 c0 0.5 minMass 100 maxMass 3000 bUse 1 "
              "endCQPXData " +
                  data);
}

}  // namespace
}  // namespace qorv::calibration::testing
