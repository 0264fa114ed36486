// The VOLB polynomial and the VOLB fragment-ion calibration: derived coefficients, equality,
// text forms, conversions with the tangent continuation, the search interval and its widening.

#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "ErrorKinds.hpp"
#include "FragmentModels.hpp"
#include "qorv/calibration/Clone.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysical.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"
#include "qorv/calibration/Transformation/MeasurementModeInfo.hpp"

namespace qorv::calibration::testing {
namespace {

using ::testing::DoubleNear;
using ::testing::Pointwise;
using Transformation::CalibrationPolynomialVOLB1;
using Transformation::CalibrationTransformatorVOLB1;

// --- polynomial ---------------------------------------------------------------------------------

TEST(VolbPolynomial, CoefficientsScaleWithTheParentMassRatio) {
    // The mass ratio is 1000 / 500 = 2, and coefficient i is scaled by 2^(1 - i/4): 2 for i = 0,
    // about 1.414 for i = 2 and 1 for i = 4.
    VolbSetup setup;
    setup.volbCoefficients = {1.0, 1.0, 1.0, 1.0, 1.0};
    setup.calibrationParentMass = 500.0;
    setup.parentMass = 1000.0;
    const auto polynomial = setup.polynomial();
    // Deriving the coefficients is a separate step; until ComputePolynomialCoefficients runs, the
    // polynomial has none.
    EXPECT_EQ(polynomial->GetNumberOfCoefficients(), 0u);
    polynomial->ComputePolynomialCoefficients();
    const std::vector<double> c = polynomial->GetCoefficients();
    ASSERT_EQ(c.size(), 5u);
    for (std::size_t i = 0; i < c.size(); ++i) {
        EXPECT_NEAR(c[i], std::pow(2.0, 1.0 - static_cast<double>(i) / 4.0), 1e-15) << i;
    }
    EXPECT_EQ(c[0], 2.0);
}

TEST(VolbPolynomial, EqualMassesKeepTheVolbCoefficients) {
    VolbSetup setup;
    setup.volbCoefficients = {3.0, -0.25, 1e-3};
    const auto polynomial = setup.polynomial();
    polynomial->ComputePolynomialCoefficients();
    // A ratio of 1 makes each scale factor exactly 1, which is why the comparison needs no
    // tolerance.
    EXPECT_EQ(polynomial->GetCoefficients(), setup.volbCoefficients);
}

TEST(VolbPolynomial, UnsetMassesLeaveTheCoefficientsAsTheyAre) {
    // Zero, a tiny positive value and a negative one all count as unset. Computing is then a
    // no-op: it neither fails nor clears what is there.
    for (const double unset : {0.0, 1e-12, -5.0}) {
        VolbSetup setup;
        setup.parentMass = unset;
        auto polynomial = setup.polynomial();
        polynomial->ComputePolynomialCoefficients();
        EXPECT_EQ(polynomial->GetNumberOfCoefficients(), 0u) << unset;

        // Starting again from a fresh setup leaves just the calibration parent mass unset.
        // Coefficients set by hand show that the skipped computation does not overwrite them.
        setup = VolbSetup{};
        setup.calibrationParentMass = unset;
        polynomial = setup.polynomial();
        polynomial->SetCoefficients({4.0, 5.0});
        polynomial->ComputePolynomialCoefficients();
        EXPECT_EQ(polynomial->GetCoefficients(), (std::vector<double>{4.0, 5.0})) << unset;
    }
}

TEST(VolbPolynomial, CopyStartsWithoutDerivedCoefficients) {
    const auto polynomial = VolbSetup{}.polynomial();
    polynomial->ComputePolynomialCoefficients();
    ASSERT_EQ(polynomial->GetNumberOfCoefficients(), 3u);
    // The copy takes the VOLB coefficients and the times but not the derived coefficients, so
    // ComputePolynomialCoefficients has to be called on it before they can be read. Equality
    // ignores that difference.
    const CalibrationPolynomialVOLB1 copy(*polynomial);
    EXPECT_EQ(copy.GetNumberOfCoefficients(), 0u);
    EXPECT_EQ(copy.GetVolbCoefficients(), polynomial->GetVolbCoefficients());
    EXPECT_EQ(copy.GetVolbTime(), 7.5);
    EXPECT_TRUE(copy.IsEqual(polynomial));
}

TEST(VolbPolynomial, EqualityTolerancesAndExactFields) {
    const auto reference = VolbSetup{}.polynomial();
    // Builds a fresh default polynomial and applies one change, so each comparison below turns on
    // a single field.
    const auto changed = [](auto change) {
        auto p = VolbSetup{}.polynomial();
        change(*p);
        return p;
    };
    // A parent mass one representable step away still counts as equal, whereas the same tiny step
    // in a VOLB coefficient below does not. A correction time off by 0.001 is already outside its
    // tolerance.
    EXPECT_TRUE(reference->IsEqual(changed(
        [](CalibrationPolynomialVOLB1& p) { p.SetParentMass(std::nextafter(500.0, 1000.0)); })));
    EXPECT_TRUE(reference->IsEqual(
        changed([](CalibrationPolynomialVOLB1& p) { p.SetCoefficients({9.0}); })));
    EXPECT_FALSE(reference->IsEqual(changed([](CalibrationPolynomialVOLB1& p) {
        p.SetVolbCoefficients({0.0, 0.0, std::nextafter(1.0, 2.0)});
    })));
    EXPECT_FALSE(
        reference->IsEqual(changed([](CalibrationPolynomialVOLB1& p) { p.SetMaxIndex(10001); })));
    EXPECT_FALSE(reference->IsEqual(
        changed([](CalibrationPolynomialVOLB1& p) { p.SetIgnoreIndexRange(true); })));
    EXPECT_FALSE(reference->IsEqual(
        changed([](CalibrationPolynomialVOLB1& p) { p.SetCorrectionTime(50.001); })));
    // An empty pointer and a polynomial of another class compare unequal; neither is an error.
    EXPECT_FALSE(reference->IsEqual(ICalibrationPolynomialPtr()));
    EXPECT_FALSE(reference->IsEqual(PsdSetup{}.polynomial()));
}

TEST(VolbPolynomial, TextFormAndEmptyConstantsText) {
    const auto polynomial = VolbSetup{}.polynomial();
    polynomial->ComputePolynomialCoefficients();
    EXPECT_EQ(polynomial->ToString(),
              "CalibrationPolynomialVOLB1[ \n"
              "\t\tPolynomial coefficients[0,0,1,]\n"
              "\t\tVOLB coefficients[0,0,1,] \n"
              "\t\tCalibration parent mass = 500, calib time range = [100,10000]\n"
              "\t\tidx range = [100,10000] ignore? no\n"
              "\t\tparent mass = 500, correction time  = 50, volb time = 7.5\n"
              "\t]\n");
    // The polynomial adds nothing to the constants text and takes nothing from it: Serialize
    // leaves the string alone, and Deserialize hands its whole input back as the unread rest.
    std::string text = "kept";
    polynomial->Serialize(text);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(polynomial->Deserialize("1 2 3"), "1 2 3");
}

// --- calibration ---------------------------------------------------------------------------------

TEST(VolbTransformator, IdentityPolynomialMapsRawToRawMinusCorrectionTimeAndBack) {
    // The default coefficients {0, 0, 1} give f(t) = t, because coefficient i belongs to t^(i/2).
    // The sample times are squares (10, 12, 50, 81 and 99 squared), so their roots are exact and
    // EXPECT_EQ can be used in both directions.
    const auto volb = VolbSetup{}.make();
    for (const double t : {100.0, 144.0, 2500.0, 6561.0, 9801.0}) {
        const double raw = t + 50.0;
        EXPECT_EQ(volb->RawToMass(raw), t) << raw;
        EXPECT_EQ(volb->MassToRaw(t), raw) << t;
    }
}

TEST(VolbTransformator, TangentsContinueBeyondTheCalibrationTimeRange) {
    VolbSetup setup;
    setup.volbCoefficients = {0.0, 0.0, 0.0, 1.0};  // f(t) = t^1.5
    // The wide index range lets the inverse at the end reach t = 15000. With the default maximum
    // index of 10000 the search would stop at 9951 and give zero.
    setup.minIndex = 0;
    setup.maxIndex = 20000;
    const auto volb = setup.make();
    const double below = 40.0;  // slope 1.5 sqrt(100) = 15 at t = 100
    // The tangent at t = 100 starts from f = 1000, so t = 40 gives 1000 - 60 * 15 = 100, where the
    // curve itself would give about 253.
    EXPECT_NEAR(volb->RawToMass(below + 50.0), 1000.0 + (below - 100.0) * 15.0, 1e-9);
    const double above = 15000.0;  // slope 1.5 sqrt(10000) = 150 at t = 10000
    EXPECT_NEAR(volb->RawToMass(above + 50.0), 1e6 + (above - 1e4) * 150.0, 1e-6);
    EXPECT_NEAR(volb->RawToMass(2550.0), std::pow(2500.0, 1.5), 1e-6);
    EXPECT_NEAR(volb->MassToRaw(1e6 + 5000.0 * 150.0), above + 50.0, 1e-6);
}

TEST(VolbTransformator, MassOutsideTheSearchIntervalGivesZero) {
    const auto volb = VolbSetup{}.make();
    // The bounds equal 100 - 50 - 1 and 10000 - 50 + 1: the index range less the correction time,
    // with a margin of one. They apply to the time after that subtraction, which is why mass 10,
    // at raw 60, lies outside.
    EXPECT_EQ(volb->rawSearchMinimum(), 49.0);
    EXPECT_EQ(volb->rawSearchMaximum(), 9951.0);
    EXPECT_EQ(volb->MassToRaw(30000.0), 0.0);
    EXPECT_EQ(volb->MassToRaw(10.0), 0.0);
    // The vector form also marks each mass it cannot find with 0 rather than throwing, so a caller
    // has to check for zeros. The failed searches leave the interval as it was, because the ignore
    // flag is off.
    std::vector<double> masses(150, 30000.0);
    volb->MassToRaw(masses);
    EXPECT_EQ(masses, std::vector<double>(150, 0.0));
    EXPECT_EQ(volb->rawSearchMaximum(), 9951.0);
}

TEST(VolbTransformator, IgnoreFlagWidensTheSearchIntervalAndKeepsIt) {
    VolbSetup setup;
    setup.ignoreIndexRange = true;
    const auto volb = setup.make();
    // Mass 30000 needs t = 30000. Twice the upper bound is 19902, still too small, while four
    // times is 39804, which contains it.
    EXPECT_EQ(volb->MassToRaw(30000.0), 30050.0);
    EXPECT_EQ(volb->rawSearchMaximum(), 4.0 * 9951.0);
    // At the lower end t = 10 is needed: 49 / 4 = 12.25 is still above it and 49 / 8 = 6.125 is
    // below. Each conversion has changed the bound on its own side.
    EXPECT_EQ(volb->MassToRaw(10.0), 60.0);
    EXPECT_EQ(volb->rawSearchMinimum(), 49.0 / 8.0);
    // The clone takes over the widened bounds instead of starting again from 49 and 9951, so the
    // state left by earlier conversions travels with it.
    const auto copy = boost::dynamic_pointer_cast<CalibrationTransformatorVOLB1>(
        ICalibrationTransformatorPtr(clone<ICalibrationTransformator>(*volb)));
    EXPECT_EQ(copy->rawSearchMaximum(), 4.0 * 9951.0);
    EXPECT_EQ(copy->rawSearchMinimum(), 49.0 / 8.0);
}

TEST(VolbTransformator, IndexConversionsGoThroughTheBase) {
    // Time delay 1000, time base 2: raw = 2 index + 1000.
    const auto base = Transformation::CalibrationTransformatorFactory().createTransformatorTof(
        1000.0, 2.0, 0.0, 1.0, 0.0);
    VolbSetup setup;
    setup.minIndex = 0;
    setup.maxIndex = 5000;
    const auto volb = setup.make(base);
    // Index 100 becomes raw 2 * 100 + 1000 = 1200, and subtracting the correction time of 50 gives
    // 1150, since the polynomial is the identity.
    EXPECT_EQ(volb->DIndexToMass(100.0), 1150.0);
    EXPECT_EQ(volb->IndexToMass(5), volb->DIndexToMass(5.0));
    // A negative index is treated as index 0, giving 1000 - 50 = 950.
    EXPECT_EQ(volb->IndexToMass(-1), volb->DIndexToMass(0.0));
    EXPECT_NEAR(volb->MassToDIndex(1150.0), 100.0, 1e-9);
    // Mass 1150.6 is raw 1200.6 and fractional index 100.3, which rounds to 100.
    EXPECT_EQ(volb->MassToIndex(1150.6), 100);
    EXPECT_EQ(volb->IndexToRaw(7), 1014.0);
    EXPECT_EQ(volb->RawToDIndex(1014.0), 7.0);
    EXPECT_EQ(volb->GetIndexOffset(), 0.0);

    std::vector<double> dIndices{100.0, 200.0, 300.5};
    std::vector<double> masses;
    volb->DIndexToMass(dIndices, masses);
    EXPECT_THAT(masses, Pointwise(DoubleNear(1e-9), {1150.0, 1350.0, 1551.0}));
    std::vector<std::int32_t> indices;
    volb->MassToIndex(masses, indices);
    // The fractional index 300.5 comes back as 301, so a half is rounded up here too.
    EXPECT_EQ(indices, (std::vector<std::int32_t>{100, 200, 301}));
    std::vector<double> range;
    // Both ends are included, so -1 to 1 gives three masses. The first repeats 950 because index
    // -1 is clamped to 0.
    volb->IndexRangeToMass(-1, 1, range);
    EXPECT_THAT(range, Pointwise(DoubleNear(1e-9), {950.0, 950.0, 952.0}));
}

// Every vector form agrees with its one-value form, serially (99 values) and on workers (100).
TEST(VolbTransformator, VectorFormsAgreeWithTheOneValueForms) {
    VolbSetup setup;
    setup.volbCoefficients = {1.0, 0.5, 1.0, 1e-3};
    const auto volb = setup.make();
    for (const std::size_t n : {std::size_t{99}, std::size_t{100}, std::size_t{1000}}) {
        std::vector<double> dIndices(n);
        std::vector<std::int32_t> indices(n);
        for (std::size_t i = 0; i < n; ++i) {
            // The largest values, 200 + 9.5 * 999 = 9690.5 here and 200 + 9 * 999 = 9191 below,
            // stay under the maximum index of 10000, so the inverse finds each mass.
            dIndices[i] = 200.0 + 9.5 * static_cast<double>(i);
            indices[i] = static_cast<std::int32_t>(200 + 9 * i);
        }
        std::vector<double> masses;
        volb->DIndexToMass(dIndices, masses);
        std::vector<double> inPlace = dIndices;
        volb->DIndexToMass(inPlace);
        std::vector<double> fromIndices;
        volb->IndexToMass(indices, fromIndices);
        std::vector<double> back;
        volb->MassToDIndex(masses, back);
        std::vector<double> raws;
        volb->MassToRaw(masses, raws);
        for (std::size_t i = 0; i < n; ++i) {
            // Splitting the work must not change a single bit, hence exact equality with the
            // one-value form. The tolerance is kept for the round trip, where the inverse need not
            // hit the starting index exactly.
            EXPECT_EQ(masses[i], volb->DIndexToMass(dIndices[i]));
            EXPECT_EQ(inPlace[i], masses[i]);
            EXPECT_EQ(fromIndices[i], volb->IndexToMass(indices[i]));
            EXPECT_EQ(raws[i], volb->MassToRaw(masses[i]));
            EXPECT_NEAR(back[i], dIndices[i], 1e-6);
        }
        // This in-place call comes last because it overwrites the masses that the loop above
        // compares against.
        volb->MassToDIndex(masses);
        EXPECT_EQ(masses, back);
    }
}

TEST(VolbTransformator, IdentityAndErrors) {
    const auto volb = VolbSetup{}.make();
    EXPECT_EQ(volb->GetCalibrationType(), 7);
    EXPECT_EQ(volb->GetBlobType(), 7);
    EXPECT_EQ(volb->GetSerializationPraefix(), "V3.0CVOLBCalibrationConstants");
    EXPECT_FALSE(volb->GetMeasurementModeInfo());
    EXPECT_EQ(volb->GetCalibMode(), 0);
    volb->SetCalibMode(3);
    EXPECT_EQ(volb->GetCalibMode(), 3);
    // An empty mode is refused just like a real one, so this setter cannot be used to reset
    // anything.
    for (const IMeasurementModeInfoPtr& mode :
         {IMeasurementModeInfoPtr(), Transformation::createMeasurementModeInfo(2, 0, 0, 0)}) {
        try {
            volb->SetMeasurementModeInfo(mode);
            FAIL() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(),
                         "CalibrationTransformatorVOLB::SetMeasurementModeInfo: VOLB "
                         "transformator does not have measurement modes.");
            EXPECT_TRUE(isTraced(error));
        }
    }
    const std::vector<std::function<void()>> notBuilt{
        [&] { volb->setCurrentParentMass(1.0, 2.0); }, [&] { volb->getCurrentParentMass(); },
        [&] { volb->getCurrentReferenceTime(); }, [&] { volb->setInterpolationMode(1); },
        [&] { volb->getInterpolationMode(); }};
    for (const auto& call : notBuilt) {
        try {
            call();
            FAIL() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Not implemented yet.");
            // These errors are runtime_errors that both helper checks reject, unlike the traced
            // error for measurement modes above.
            EXPECT_FALSE(isTraced(error));
            EXPECT_FALSE(isPlain(error));
        }
    }
    EXPECT_THROW(volb->monotonicMassRange(100.0), std::runtime_error);
    EXPECT_THROW(volb->usableMassRange(100.0, 200.0), std::runtime_error);
}

TEST(VolbTransformator, EmptyOrForeignPolynomialAndEmptyBaseAreRefused) {
    const auto polynomial = VolbSetup{}.polynomial();
    EXPECT_THROW(CalibrationTransformatorVOLB1(polynomial, ICalibrationTransformatorPtr()),
                 std::invalid_argument);
    EXPECT_THROW(
        CalibrationTransformatorVOLB1(ICalibrationPolynomialVOLB1Ptr(), makeIdentityRawBase()),
        std::invalid_argument);
    const auto volb = VolbSetup{}.make();
    const ICalibrationPolynomialVOLBPtr held = volb->GetPolynomial();
    // The refused call must leave the held polynomial in place; comparing pointers shows that it
    // is still the same object.
    EXPECT_THROW(volb->SetPolynomial(ICalibrationPolynomialVOLBPtr()), std::invalid_argument);
    EXPECT_EQ(volb->GetPolynomial(), held);
}

TEST(VolbTransformator, PolynomialIsClonedInAndSharedOut) {
    const auto polynomial = VolbSetup{}.polynomial();
    const auto volb = VolbSetup{}.make();
    volb->SetPolynomial(polynomial);
    // The transformator keeps its own clone, so the caller's object can change without touching
    // it. Repeated reads return one shared object.
    EXPECT_NE(volb->GetPolynomial(), polynomial);
    EXPECT_EQ(volb->GetPolynomial(), volb->GetPolynomial());
    // The caller's polynomial has no derived coefficients at this point, so SetPolynomial has to
    // compute them for its clone.
    EXPECT_EQ(volb->GetPolynomial()->GetCoefficients(), (std::vector<double>{0.0, 0.0, 1.0}));

    // A new parent mass takes effect through SetPolynomial: doubling it scales the t term by
    // 2^(1 - 2/4).
    polynomial->SetParentMass(1000.0);
    // The caller's change has not reached the clone yet. After the next SetPolynomial the result
    // is 2500 * 1.4142, about 3535.5.
    EXPECT_EQ(volb->RawToMass(2550.0), 2500.0);
    volb->SetPolynomial(polynomial);
    EXPECT_NEAR(volb->RawToMass(2550.0), 2500.0 * std::pow(2.0, 0.5), 1e-9);

    // The correction time is read from the held polynomial at every call.
    auto held = boost::dynamic_pointer_cast<ICalibrationPolynomialVOLB1>(volb->GetPolynomial());
    // Writing through the shared pointer changes the transformator directly. Raw 2650 less 150 is
    // again t = 2500, so the expected mass is the same as before.
    held->SetCorrectionTime(150.0);
    EXPECT_NEAR(volb->RawToMass(2650.0), 2500.0 * std::pow(2.0, 0.5), 1e-9);
}

TEST(VolbTransformator, EqualityComparesPhysicalConstantsAndPolynomial) {
    const auto volb = VolbSetup{}.make();
    // This base differs in its functional constants alone, and they do not count: VOLB uses its
    // base for index and raw value and takes the mass from its own polynomial. The next base has
    // time base 2 instead of 1, a physical constant, and that does count.
    const auto otherFunctional =
        VolbSetup{}.make(Transformation::CalibrationTransformatorFactory().createTransformatorTof(
            0.0, 1.0, 5.0, 2.0, 1e-4));
    EXPECT_TRUE(volb->IsEqual(otherFunctional));
    const auto otherPhysical =
        VolbSetup{}.make(Transformation::CalibrationTransformatorFactory().createTransformatorTof(
            0.0, 2.0, 0.0, 1.0, 0.0));
    EXPECT_FALSE(volb->IsEqual(otherPhysical));
    VolbSetup shifted;
    shifted.volbTime = 8.0;
    EXPECT_FALSE(volb->IsEqual(shifted.make()));
    // The calibration mode is left out of equality as well.
    otherFunctional->SetCalibMode(5);
    EXPECT_TRUE(volb->IsEqual(otherFunctional));
    EXPECT_FALSE(volb->IsEqual(makeIdentityRawBase()));
    EXPECT_FALSE(volb->IsEqual(ICalibrationTransformatorPtr()));
}

TEST(VolbTransformator, CopyKeepsTheFunctionWhileItsPolynomialHasNoDerivedCoefficients) {
    VolbSetup setup;
    setup.volbCoefficients = {1.0, 0.5, 1.0};
    const auto volb = setup.make();
    const CalibrationTransformatorVOLB1 copy(*volb);
    // The copy converts identically although its polynomial holds no derived coefficients, so its
    // conversion cannot depend on reading them from there. Code that does read them from a copied
    // transformator finds an empty list.
    EXPECT_EQ(copy.RawToMass(1000.0), volb->RawToMass(1000.0));
    EXPECT_EQ(copy.GetPolynomial()->GetCoefficients().size(), 0u);
    EXPECT_TRUE(copy.IsEqual(volb));
}

TEST(VolbTransformator, TextFormsHoldTheBaseAndThePolynomial) {
    const auto base = makeIdentityRawBase();
    const auto volb = VolbSetup{}.make(base);
    EXPECT_EQ(volb->ToString(), "CalibrationTransformatorVOLB1[ V3.0CVOLBCalibrationConstants\n\t" +
                                    base->ToString() + "\t" + volb->GetPolynomial()->ToString() +
                                    "] \n");
    std::string data = "x";
    volb->SerializeDataToString(data);
    std::string constants;
    // Physical constants come before functional ones here, the reverse of the Travine text.
    // Serialize appends, so both calls can fill one string.
    dynamic_cast<const ICalibrationSerializationConstants&>(*base->GetPhysicalConstants())
        .Serialize(constants);
    dynamic_cast<const ICalibrationSerializationConstants&>(*base->GetFunctionalConstants())
        .Serialize(constants);
    // The base contributes its own prefix after the VOLB one, while the polynomial leaves no
    // trace, so this text alone cannot restore the VOLB coefficients.
    EXPECT_EQ(data, "xV3.0CVOLBCalibrationConstants V3.0CTOFCalibrationConstants " + constants);
}

}  // namespace
}  // namespace qorv::calibration::testing
