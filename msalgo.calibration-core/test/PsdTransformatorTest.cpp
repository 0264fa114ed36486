// The fast PSD polynomial and the PSD decorator: coefficients against the defining formula,
// equality and text forms, round trips over the window against an independent evaluation, the
// linear continuation, the window rebuilt around the parent mass, and an inverted window.

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "ErrorKinds.hpp"
#include "FragmentModels.hpp"
#include "ModelFixtures.hpp"
#include "qorv/calibration/Clone.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysical.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"
#include "qorv/calibration/Transformation/MeasurementModeInfo.hpp"

namespace qorv::calibration::testing {
namespace {

using Transformation::CalibrationPolynomialPSDFAST;
using Transformation::CalibrationTransformatorPSD;

// --- polynomial ---------------------------------------------------------------------------------

TEST(PsdPolynomial, CoefficientsFollowTheDefiningFormula) {
    const PsdSetup setup;
    const std::vector<double> c = setup.polynomial()->GetCoefficients();
    // The reference is computed in long double by separate code, so a rounding slip or wrong term
    // in the double version shows up as a difference instead of being repeated on both sides.
    const std::vector<long double> reference = setup.referenceCoefficients();
    ASSERT_EQ(c.size(), reference.size());
    for (std::size_t i = 0; i < c.size(); ++i) {
        // The bound scales with the coefficient itself, because the coefficients may differ widely
        // in size. A coefficient of 0 leaves a bound of 0 and so must match exactly.
        EXPECT_NEAR(c[i], static_cast<double>(reference[i]), 1e-14 * std::fabs(c[i])) << i;
    }
}

// Segment voltage 1, parent mass equal to calibration mass and zero OCP values leave the SPC
// values unscaled, so {1, 0} can be compared exactly.
TEST(PsdPolynomial, ConstantSegmentAndEmptyVectors) {
    PsdSetup setup;
    setup.spc = {1.0, 0.0};
    setup.ocp = {0.0, 0.0};
    setup.uSegment = 1.0;
    setup.parentMass = setup.calibrationMass;
    EXPECT_EQ(setup.polynomial()->GetCoefficients(), (std::vector<double>{1.0, 0.0}));
    // Both lists are cleared together because their counts must agree. Two empty lists count as
    // equal and give an empty result, not an error.
    setup.spc.clear();
    setup.ocp.clear();
    EXPECT_TRUE(setup.polynomial()->GetCoefficients().empty());
}

TEST(PsdPolynomial, UnequalCountsRaiseAndKeepTheFormerCoefficients) {
    PsdSetup setup;
    // The default setup has three SPC coefficients, so a single OCP value makes the counts 3 and
    // 1. The error already comes out of building the polynomial, before a caller asks for
    // coefficients.
    setup.ocp = {0.1};
    try {
        setup.polynomial();
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "CalibrationPolynomialPSDFAST::ComputePolynomialCoefficients: Number of SPC "
                     "and OCP coefficients differ");
        EXPECT_TRUE(isTraced(error));
    }
    const auto polynomial = PsdSetup{}.polynomial();
    const std::vector<double> kept = polynomial->GetCoefficients();
    // The setter accepts the mismatched list without complaint. Only GetCoefficients, which
    // recomputes, raises, so a caller has to expect the error there.
    polynomial->SetOCPCoefficients({0.1});
    EXPECT_THROW(polynomial->GetCoefficients(), std::invalid_argument);
    std::string text;
    polynomial->Serialize(text);
    std::string expected;
    PsdSetup{}.polynomial()->Serialize(expected);
    // The text before the first empty vector holds the scalars and the computed coefficients, and
    // the SPC and OCP lists come after it. Comparing that head alone shows that the failed
    // computation left the former coefficients in place, although the OCP list itself has changed.
    EXPECT_EQ(text.substr(0, text.find(" V1.0VectorDouble 0 ")),
              expected.substr(0, expected.find(" V1.0VectorDouble 0 ")));
    EXPECT_EQ(kept.size(), 3u);
}

TEST(PsdPolynomial, SettersTakeEffectAtTheNextGetCoefficients) {
    const auto polynomial = PsdSetup{}.polynomial();
    std::string before;
    polynomial->Serialize(before);
    // Serialize writes the stored coefficients and does not recompute them. Between a setter and
    // the next GetCoefficients, the text therefore pairs the new parent mass with the old
    // coefficients.
    polynomial->SetParentMass(1200.0);
    std::string stale;
    polynomial->Serialize(stale);
    // The comparison starts at the first vector because the scalars ahead of it already contain
    // the new parent mass of 1200 and would differ.
    EXPECT_EQ(stale.substr(stale.find("V1.0VectorDouble")),
              before.substr(before.find("V1.0VectorDouble")));
    PsdSetup moved;
    moved.parentMass = 1200.0;
    // This call also refreshes the stored coefficients. The full text comparison below holds only
    // because it has run first.
    EXPECT_EQ(polynomial->GetCoefficients(), moved.polynomial()->GetCoefficients());
    std::string fresh;
    polynomial->Serialize(fresh);
    std::string expected;
    moved.polynomial()->Serialize(expected);
    EXPECT_EQ(fresh, expected);
}

TEST(PsdPolynomial, TextFormOfTwoCoefficients) {
    PsdSetup setup;
    setup.spc = {1.0, 0.5};
    // With zero OCP values, a segment of 1 and equal masses, the computed coefficients equal the
    // SPC list, which is why "2 1 0.5" appears twice in the expected text.
    setup.ocp = {0.0, 0.0};
    setup.uSegment = 1.0;
    setup.parentMass = setup.calibrationMass;
    setup.uRefFull = 0.125;
    // The leading character shows that Serialize appends to the caller's string and does not clear
    // it.
    std::string text = ">";
    setup.polynomial()->Serialize(text);
    EXPECT_EQ(text,
              ">0.125 1 500 500 200000 900000 V1.0VectorDouble 2 1 0.5 V1.0VectorDouble 0 "
              "V1.0VectorDouble 2 1 0.5 V1.0VectorDouble 2 0 0 ");
    // Deserialize hands its input back unchanged, so no part of the text is consumed.
    EXPECT_EQ(setup.polynomial()->Deserialize("1 2"), "1 2");
    EXPECT_EQ(setup.polynomial()->ToString(),
              "CalibrationPolynomialPSDFAST[ \n"
              "\t\tPolynomial coefficients[1,0.5,]\n"
              "\t\tSPC coefficients[1,0.5,] \n"
              "\t\tOCP coefficients[0,0,] \n"
              "\t\tCalibration mass = 500, parent mass = 500\n"
              "\t\tURefFull = 0.125, USegment = 1\n"
              "\t\tminArg = 200000, maxArg = 900000\n"
              "\t]\n");
    EXPECT_EQ(setup.polynomial()->GetPSDMode(), 2);
}

TEST(PsdPolynomial, EqualityIsExactAndNeedsEqualLengths) {
    const auto reference = PsdSetup{}.polynomial();
    EXPECT_TRUE(reference->IsEqual(PsdSetup{}.polynomial()));
    EXPECT_TRUE(reference->IsEqual(reference));
    PsdSetup other;
    // This is the smallest positive double. A comparison with even the tightest tolerance would
    // treat it as 0, so the check proves that IsEqual compares exactly.
    other.uRefFull = std::nextafter(0.0, 1.0);
    EXPECT_FALSE(reference->IsEqual(other.polynomial()));
    other = PsdSetup{};
    // A trailing zero leaves M(x) the same for every x, yet the polynomials must differ because
    // their lengths do. Both lists grow together to keep the counts equal.
    other.spc.push_back(0.0);
    other.ocp.push_back(0.0);
    EXPECT_FALSE(reference->IsEqual(other.polynomial()));
    // The comparison is repeated the other way round, since a loop over only the shorter list
    // would find the two equal in one direction.
    EXPECT_FALSE(other.polynomial()->IsEqual(reference));
    // All SPC coefficients 0: the calibration mass changes no coefficient.
    PsdSetup zero;
    // Calibration masses of 500 and 700 give the same zero coefficients here and the polynomials
    // compare equal, so IsEqual does not look at the calibration mass itself.
    zero.spc = {0.0, 0.0, 0.0};
    PsdSetup zeroOtherMass = zero;
    zeroOtherMass.calibrationMass = 700.0;
    EXPECT_TRUE(zero.polynomial()->IsEqual(zeroOtherMass.polynomial()));
    // A polynomial of another kind and a null pointer both give false, not an error.
    EXPECT_FALSE(reference->IsEqual(VolbSetup{}.polynomial()));
    EXPECT_FALSE(reference->IsEqual(ICalibrationPolynomialPtr()));
}

// --- decorator -----------------------------------------------------------------------------------

// The decorator's masses are M of the base's apparent masses, over the whole window, and masses
// go back to the same fractional indices.
TEST(PsdTransformator, RoundTripsOverTheWindowMatchAnIndependentEvaluation) {
    const PsdSetup setup;
    const auto base = makePsdBase();
    const auto psd = setup.make(base);
    std::vector<double> dIndices;
    // From 200000 to 900000 this step gives 101 samples. The half in 6999.5 makes every second one
    // fractional, so the conversions are not tried on whole indices alone.
    for (double d = setup.minArg; d <= setup.maxArg; d += 6999.5) {
        dIndices.push_back(d);
    }
    for (const double d : dIndices) {
        const double mass = psd->DIndexToMass(d);
        const long double reference = setup.referenceMass(base->DIndexToMass(d));
        EXPECT_NEAR(mass, static_cast<double>(reference), 1e-12 * mass) << d;
        // The way back runs through an iterative solve, so its bounds are looser than the 1e-12 of
        // the direct evaluation: 1e-4 of an index here and 1e-10 relative for the apparent mass
        // below.
        EXPECT_NEAR(psd->MassToDIndex(mass), d, 1e-4) << d;
        EXPECT_NEAR(psd->MassToApparentMass(mass), base->DIndexToMass(d), 1e-10 * mass) << d;
    }
    std::vector<double> masses;
    psd->DIndexToMass(dIndices, masses);
    std::vector<double> back;
    psd->MassToDIndex(masses, back);
    ASSERT_EQ(back.size(), dIndices.size());
    for (std::size_t i = 0; i < dIndices.size(); ++i) {
        // Vector and single-value forms must agree to the last bit, so both have to evaluate the
        // polynomial with the same sequence of operations.
        EXPECT_EQ(masses[i], psd->DIndexToMass(dIndices[i]));
        EXPECT_NEAR(back[i], dIndices[i], 1e-4);
    }
}

TEST(PsdTransformator, IdentityPolynomialInsideTheWindow) {
    PsdSetup setup;
    // The coefficients multiply 1, sqrt(x) and x in that order, so {0, 0, 1} is M(x) = x and each
    // expected value is simply the input.
    setup.spc = {0.0, 0.0, 1.0};
    setup.ocp = {0.0, 0.0, 0.0};
    setup.uSegment = 1.0;
    setup.parentMass = setup.calibrationMass;
    const auto psd = setup.make();
    for (const double x : {300.0, 1000.0, 2000.0}) {
        EXPECT_NEAR(psd->ApparentMassToMass(x), x, 1e-12 * x);
        EXPECT_NEAR(psd->MassToApparentMass(x), x, 1e-10 * x);
    }
}

TEST(PsdTransformator, WithoutURefFullTheContinuationIsConstant) {
    const PsdSetup setup;
    const auto base = makePsdBase();
    const auto psd = setup.make(base);
    // The window ends are the base's masses at minArg and maxArg, each moved outward by 0.001. The
    // tests rebuild them with this same expression so that low and high are the ends themselves.
    const double low = base->DIndexToMass(setup.minArg) - 0.001;
    const double high = base->DIndexToMass(setup.maxArg) + 0.001;
    EXPECT_EQ(psd->ApparentMassToMass(low - 50.0), psd->ApparentMassToMass(low));
    EXPECT_EQ(psd->ApparentMassToMass(high + 50.0), psd->ApparentMassToMass(high));
    EXPECT_NEAR(psd->ApparentMassToMass(low), static_cast<double>(setup.referenceMass(low)), 1e-9);
}

TEST(PsdTransformator, EndSlopesContinueTheMassLinearly) {
    PsdSetup setup;
    setup.uRefFull = 1.0;
    const auto base = makePsdBase();
    const auto psd = setup.make(base);
    const double low = base->DIndexToMass(setup.minArg) - 0.001;
    const double high = base->DIndexToMass(setup.maxArg) + 0.001;
    // A central difference over the long double reference gives the end slope without using the
    // decorator's own derivative.
    const auto slope = [&](double x) {
        const long double h = 1e-4L;
        return static_cast<double>((setup.referenceMass(x + h) - setup.referenceMass(x - h)) /
                                   (2 * h));
    };
    // The continuation slopes are the end derivatives moved by 1e-6, up at the lower end and down
    // at the upper one. Over 40 Da that shift makes 4e-5, well above the 1e-6 tolerance below, so
    // leaving it out would fail the test.
    const double lowSlope = slope(low) + 1e-6;
    const double highSlope = slope(high) - 1e-6;
    EXPECT_NEAR(psd->ApparentMassToMass(low - 40.0), psd->ApparentMassToMass(low) - 40.0 * lowSlope,
                1e-6);
    EXPECT_NEAR(psd->ApparentMassToMass(high + 40.0),
                psd->ApparentMassToMass(high) + 40.0 * highSlope, 1e-6);
    // The inverse is bracketed by the window: a mass beyond it gives the window's end.
    EXPECT_EQ(psd->MassToApparentMass(psd->ApparentMassToMass(high + 40.0)), high);
}

// M(x) = x - 40 sqrt(x) falls below x = 400: over apparent masses of 100 to 3000 it is not
// monotonic, so a polynomial with URefFull narrows the window around its parent mass 1000:
// [0.8 m, m] grows by 0.05 m four times at each end.
TEST(PsdTransformator, NonMonotonicPolynomialNarrowsTheWindowAroundTheParentMass) {
    PsdSetup setup;
    setup.spc = {0.0, -40.0, 1.0};
    setup.ocp = {0.0, 0.0, 0.0};
    setup.uSegment = 1.0;
    setup.parentMass = 1000.0;
    setup.calibrationMass = 1000.0;
    // URefFull must be non-zero here: it switches on both the narrowing of the window and the
    // sloped continuation that the last two checks measure.
    setup.uRefFull = 1.0;
    const auto base = makePsdBase();
    // The argument range is given in indices, so the wanted apparent masses of 100 and 3000 are
    // first converted by the base. The starting window then takes in the falling part below 400.
    setup.minArg = base->MassToDIndex(100.0);
    setup.maxArg = base->MassToDIndex(3000.0);
    const auto psd = setup.make(base);
    const std::string text = psd->ToString();
    // With m = 1000 the rebuilt window starts as [800, 1000] and moves by 50 four times at each
    // end: 800 - 200 = 600 and 1000 + 200 = 1200.
    EXPECT_NE(text.find("\t minAppMass = 600, maxAppMass = 1200\n"), std::string::npos) << text;
    const auto mass = [](double x) { return x - 40.0 * std::sqrt(x); };
    const auto slope = [](double x) { return 1.0 - 20.0 / std::sqrt(x); };
    // An apparent mass of 500 lay inside the first window but is outside the narrowed one. The
    // line from 600 gives about -398.1 where the polynomial itself would give -394.4, so the check
    // tells the two apart.
    EXPECT_NEAR(psd->ApparentMassToMass(500.0), mass(600.0) - 100.0 * (slope(600.0) + 1e-6), 1e-9);
    EXPECT_NEAR(psd->ApparentMassToMass(1300.0), mass(1200.0) + 100.0 * (slope(1200.0) - 1e-6),
                1e-9);
}

// A polynomial whose argument range is reversed gives a window whose minimum lies above its
// maximum: every apparent mass then takes an end value, and nothing recurses.
TEST(PsdTransformator, InvertedWindowTakesTheEndValues) {
    PsdSetup setup;
    std::swap(setup.minArg, setup.maxArg);
    const auto base = makePsdBase();
    const auto psd = setup.make(base);
    const double low = base->DIndexToMass(setup.minArg) - 0.001;   // the larger end
    const double high = base->DIndexToMass(setup.maxArg) + 0.001;  // the smaller end
    // The swap inverts the window only if the base's mass rises with the index, so this is made
    // sure before the end values are compared.
    ASSERT_GT(low, high);
    const auto atLow = static_cast<double>(setup.referenceMass(low));
    const auto atHigh = static_cast<double>(setup.referenceMass(high));
    EXPECT_NEAR(psd->ApparentMassToMass(high - 10.0), atLow, 1e-9 * atLow);
    // Being below the minimum is decided first. A mass between the ends is both below the minimum
    // and above the maximum, and so takes the value at low; only masses beyond the larger end take
    // the value at high.
    EXPECT_NEAR(psd->ApparentMassToMass((low + high) / 2), atLow, 1e-9 * atLow);
    EXPECT_NEAR(psd->ApparentMassToMass(low + 10.0), atHigh, 1e-9 * atHigh);
    // An inverted window leaves the solve nothing to narrow down, so the answer is one of the two
    // ends. Which one is left open.
    const double apparent = psd->MassToApparentMass(1000.0);
    EXPECT_TRUE(apparent == high || apparent == low) << apparent;
    // The results are not compared. The point is that the batch forms finish without an error on
    // such a window too.
    std::vector<double> masses(200, 1000.0);
    psd->MassToRaw(masses);
    psd->RawToMass(masses);
}

TEST(PsdTransformator, NegativeApparentMassInsideTheWindowIsZero) {
    PsdSetup setup;
    const auto base = Transformation::CalibrationTransformatorFactory().createTransformatorLinear(
        -100.0, 1.0);  // mass = index - 100
    // Indices 0 to 1000 become apparent masses of about -100 to 900, so -50 lies inside the
    // window. The polynomial needs sqrt(x), which has no real value there, and the mass is defined
    // as 0.
    setup.minArg = 0.0;
    setup.maxArg = 1000.0;
    const auto psd = setup.make(base);
    EXPECT_EQ(psd->ApparentMassToMass(-50.0), 0.0);
    EXPECT_EQ(psd->DIndexToMass(50.0), 0.0);
}

TEST(PsdTransformator, TargetsBeyondTheBracketTakeTheEndWithTheSmallerResidual) {
    PsdSetup setup;
    const auto base = makePsdBase();
    const auto psd = setup.make(base);
    const double low = base->DIndexToMass(setup.minArg) - 0.001;
    const double high = base->DIndexToMass(setup.maxArg) + 0.001;
    // No apparent mass in the window reaches these targets. The upper end lies closer to 1e9 and
    // the lower end closer to -1e9, and the result is exactly that end, not an extrapolated value.
    EXPECT_EQ(psd->MassToApparentMass(1e9), high);
    EXPECT_EQ(psd->MassToApparentMass(-1e9), low);
}

TEST(PsdTransformator, EveryFormAgreesWithItsOneValueForm) {
    const auto psd = PsdSetup{}.make();
    // The sizes lie just below 100, at 100 and well above it, so short and long vectors are held
    // to the same results.
    for (const std::size_t n : {std::size_t{99}, std::size_t{100}, std::size_t{700}}) {
        std::vector<double> dIndices(n);
        std::vector<std::int32_t> indices(n);
        for (std::size_t i = 0; i < n; ++i) {
            // The largest values, for n = 700, are near 599000 and so stay within the argument
            // range of 200000 to 900000.
            dIndices[i] = 2.5e5 + 499.25 * static_cast<double>(i);
            indices[i] = static_cast<std::int32_t>(250000 + 499 * i);
        }
        std::vector<double> masses;
        psd->DIndexToMass(dIndices, masses);
        std::vector<double> inPlace = dIndices;
        psd->DIndexToMass(inPlace);
        EXPECT_EQ(inPlace, masses);
        std::vector<double> fromIndices;
        psd->IndexToMass(indices, fromIndices);
        std::vector<double> range;
        // Both range bounds are inclusive, so the last index is 250000 + n - 1 for n values.
        psd->IndexRangeToMass(250000, static_cast<std::int32_t>(250000 + n - 1), range);
        std::vector<double> raws;
        psd->DIndexToRaw(dIndices, raws);
        std::vector<double> fromRaws;
        psd->RawToMass(raws, fromRaws);
        std::vector<double> backRaws;
        psd->MassToRaw(masses, backRaws);
        std::vector<std::int32_t> backIndices;
        psd->MassToIndex(fromIndices, backIndices);
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(fromIndices[i], psd->IndexToMass(indices[i]));
            EXPECT_EQ(range[i], psd->IndexToMass(static_cast<std::int32_t>(250000 + i)));
            EXPECT_EQ(fromRaws[i], psd->RawToMass(raws[i]));
            EXPECT_NEAR(backRaws[i], raws[i], 1e-6 * raws[i]);
            // The integer index has to come back exactly, although the solve beneath it is only
            // approximate: its small error must not tip the result to a neighbouring index.
            EXPECT_EQ(backIndices[i], indices[i]);
            EXPECT_EQ(psd->MassToIndex(fromIndices[i]), indices[i]);
        }
        std::vector<double> massesInPlace = masses;
        psd->MassToRaw(massesInPlace);
        EXPECT_EQ(massesInPlace, backRaws);
    }
}

TEST(PsdTransformator, IdentityModesAndErrors) {
    const auto base = makePsdBase();
    const auto psd = PsdSetup{}.make(base);
    EXPECT_EQ(psd->GetCalibrationType(), 6);
    EXPECT_EQ(psd->GetBlobType(), 6);
    EXPECT_EQ(psd->GetPSDMode(), 2);
    EXPECT_EQ(psd->GetSerializationPraefix(), "V3.0CPSDCalibrationConstants");
    EXPECT_FALSE(psd->GetMeasurementModeInfo());
    EXPECT_EQ(psd->GetCalibMode(), -1);
    const int baseMode = base->GetCalibMode();
    // The decorator keeps a calibration mode of its own, -1 until set, and setting it leaves the
    // base alone. SetBaseCalibMode below writes through to the shared base object, so the caller's
    // pointer sees the 7.
    psd->SetCalibMode(4);
    EXPECT_EQ(psd->GetCalibMode(), 4);
    EXPECT_EQ(base->GetCalibMode(), baseMode);
    psd->SetBaseCalibMode(7);
    EXPECT_EQ(base->GetCalibMode(), 7);
    EXPECT_EQ(psd->GetBaseCalibMode(), 7);
    EXPECT_EQ(psd->GetDecoratedTransformator(), base.get());
    try {
        psd->SetMeasurementModeInfo(Transformation::createMeasurementModeInfo(2, 0, 0, 0));
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "CalibrationTransformatorPSD::SetMeasurementModeInfo: PSD transformator does "
                     "not have measurement modes.");
        EXPECT_TRUE(isTraced(error));
    }
    // The decorator gives no mass ranges, and asking for one raises instead of returning the
    // base's range, which would be in apparent masses.
    EXPECT_THROW(psd->monotonicMassRange(500.0), std::runtime_error);
    EXPECT_THROW(psd->usableMassRange(500.0, 600.0), std::runtime_error);
    // A missing polynomial and a missing base are both refused in the constructor, so a
    // constructed decorator has both.
    EXPECT_THROW(CalibrationTransformatorPSD(base, ICalibrationPolynomialPSDPtr()),
                 std::invalid_argument);
    EXPECT_THROW(
        CalibrationTransformatorPSD(ICalibrationTransformatorPtr(), PsdSetup{}.polynomial()),
        std::invalid_argument);
}

TEST(PsdTransformator, SharesBaseAndPolynomialAndCopiesClones) {
    const auto base = makePsdBase();
    const auto polynomial = PsdSetup{}.polynomial();
    const auto psd = boost::make_shared<CalibrationTransformatorPSD>(base, polynomial);
    EXPECT_EQ(psd->GetPolynomial(), polynomial);
    // The constructor keeps the caller's base and polynomial, while the copy constructor clones
    // both. Changes made through the original's base therefore do not reach the copy, though the
    // two start out equal.
    const CalibrationTransformatorPSD copy(*psd);
    EXPECT_NE(copy.GetPolynomial(), polynomial);
    EXPECT_NE(copy.GetDecoratedTransformator(), base.get());
    EXPECT_EQ(copy.DIndexToMass(4e5), psd->DIndexToMass(4e5));
    EXPECT_EQ(copy.ToString(), psd->ToString());
    EXPECT_TRUE(copy.IsEqual(psd));
}

TEST(PsdTransformator, EqualityNeedsAPsdDecoratorOverAnEqualBase) {
    const auto psd = PsdSetup{}.make();
    const auto other = PsdSetup{}.make();
    // The calibration mode takes no part in equality.
    other->SetCalibMode(9);
    EXPECT_TRUE(psd->IsEqual(other));
    EXPECT_TRUE(psd->IsEqual(psd));
    // An equal base is not enough: a decorator of another kind over it, and the bare base itself,
    // both compare unequal.
    EXPECT_FALSE(psd->IsEqual(makeQpx(makePsdBase(), {1e-3})));
    EXPECT_FALSE(psd->IsEqual(makePsdBase()));
    PsdSetup moved;
    moved.parentMass = 601.0;
    EXPECT_FALSE(psd->IsEqual(moved.make()));
    EXPECT_FALSE(psd->IsEqual(PsdSetup{}.make(makeTofQuadratic(2e-3))));
}

TEST(PsdTransformator, TextForms) {
    const auto base = makePsdBase();
    const auto psd = PsdSetup{}.make(base);
    const std::string text = psd->ToString();
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // beginning of the text and prints the whole of it on failure.
    EXPECT_EQ(text.rfind("CalibrationTransformatorPSD[ V3.0CPSDCalibrationConstants\n\t" +
                             base->ToString() + "\t" + psd->GetPolynomial()->ToString() +
                             "\tPolynomial coefficients[",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\t] \n\t calibMode = -1\n\t minIndex = 200000, maxIndex = 900000\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.substr(text.size() - 3), "] \n");

    psd->SetCalibMode(3);
    // As with the polynomial, the data text is appended, so the leading character must survive.
    std::string data = "<";
    psd->SerializeDataToString(data);
    std::string constants;
    // The physical constants are written before the functional ones. Both go into one string, so
    // the order of these two calls is part of the expected format.
    dynamic_cast<const ICalibrationSerializationConstants&>(*base->GetPhysicalConstants())
        .Serialize(constants);
    dynamic_cast<const ICalibrationSerializationConstants&>(*base->GetFunctionalConstants())
        .Serialize(constants);
    std::string polynomialText;
    dynamic_cast<const ICalibrationSerializationConstants&>(*psd->GetPolynomial())
        .Serialize(polynomialText);
    const std::string piece = "V3.0CPSDCalibrationConstants V3.0CTOFCalibrationConstants " +
                              constants + "2 " + polynomialText + "3 ";
    // The complete piece, ending in the calibration mode 3 set above, is written twice in a row.
    EXPECT_EQ(data, "<" + piece + piece);
}

}  // namespace
}  // namespace qorv::calibration::testing
