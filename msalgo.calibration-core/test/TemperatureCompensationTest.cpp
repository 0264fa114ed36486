// AdaptToReference of the temperature-compensated TOF1 and TOF2 constants, their modes and
// their errors.

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/pointer_cast.hpp>

#include "ErrorKinds.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalComputationCubic.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalComputationShift.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTemperatureCompensation.hpp"

namespace qorv::calibration {
namespace {

using namespace Constants;
using Compensated = ICalibrationConstantsFunctionalTemperatureCompensationPtr;

// A common form for both kinds of constants, so that one table can hold expectations for TOF1 and
// TOF2.
struct Coefficients {
    double c0, c1, c2, c3, c4;  // stored c1
};

// TOF2 is tried first and whatever is left is taken for TOF1, so the argument must be one of the
// two. The second cast is used without a check. For TOF1, c3 and c4 are reported as 0.
Coefficients coefficientsOf(const Compensated& constants) {
    if (const auto tof2 =
            boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF2>(constants)) {
        return {tof2->GetC0(), tof2->GetC1(), tof2->GetC2(), tof2->GetC3(), tof2->GetC4()};
    }
    const auto tof1 = boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF1>(constants);
    return {tof1->GetC0(), tof1->GetC1(), tof1->GetC2(), 0, 0};
}

// Ulp-level agreement: the adapted c1 passes through a1 = 1e12 / c1 twice.
void expectClose(double expected, double actual, const std::string& what) {
    // The tolerance is relative, 1.6e-15 of the expected value, or 3.2e-12 for a c1 of 2000. An
    // expected 0 leaves no tolerance at all, so the c3 of the rows without a cubic term has to be
    // exactly 0.
    EXPECT_NEAR(expected, actual, 4e-16 * 4 * std::fabs(expected)) << what;
}

TEST(TemperatureCompensation, AdaptToReferenceScalesByK) {
    const std::vector<double> own = {25, 30};
    const std::vector<double> reference = {26, 29};
    const std::vector<double> factors = {10, 20};
    // k = 1 + ((26 - 25) * 10 + (29 - 30) * 20) / 1e6, summed in index order.
    const double k = 1 + (1.0 * 10 + -1.0 * 20) / 1e6;

    const Compensated tof1Reference =
        createConstantsFunctionalTof1TemperatureCompensation(1, 2000, 0.5, reference, factors, 3);
    const Compensated tof2Reference = createConstantsFunctionalTof2TemperatureCompensation(
        1, 2000, 0.5, 3e-9, 0.25, reference, factors, 3);
    struct Case {
        const char* name;
        Compensated target;
        Compensated reference;
        Coefficients expected;
    };
    // The targets start with 7 in each coefficient, which differs from all expected values, so one
    // that is not written shows up. A TOF2 target also accepts a TOF1 reference and then takes 0
    // for c3 and c4; the opposite pairing is an error and is covered further down.
    const Case cases[] = {
        {"TOF1 from TOF1",
         createConstantsFunctionalTof1TemperatureCompensation(7, 7, 7, own, factors, 0),
         tof1Reference,
         {1, 2000 * k, 0.5 / k, 0, 0}},
        {"TOF2 from TOF2",
         createConstantsFunctionalTof2TemperatureCompensation(7, 7, 7, 7, 7, own, factors, 0),
         tof2Reference,
         {1, 2000 * k, 0.5 / k, 3e-9 / k, 0.25}},
        {"TOF2 from TOF1",
         createConstantsFunctionalTof2TemperatureCompensation(7, 7, 7, 7, 7, own, factors, 0),
         tof1Reference,
         {1, 2000 * k, 0.5 / k, 0, 0}},
    };
    for (const Case& c : cases) {
        // Set before the adaptation to show that the calibration mode is not taken from the
        // reference or reset. The table is const, but the constants behind its pointers can still
        // be changed.
        c.target->SetCalibMode(4);
        c.target->AdaptToReference(c.reference, reference, factors);
        const Coefficients actual = coefficientsOf(c.target);
        expectClose(c.expected.c0, actual.c0, std::string(c.name) + " c0");
        expectClose(c.expected.c1, actual.c1, std::string(c.name) + " c1");
        expectClose(c.expected.c2, actual.c2, std::string(c.name) + " c2");
        expectClose(c.expected.c3, actual.c3, std::string(c.name) + " c3");
        EXPECT_EQ(c.expected.c4, actual.c4) << c.name << " c4 is taken over, not divided";
        // The targets were created with mode 0, so the 3 is set by the adaptation itself.
        EXPECT_EQ(3, c.target->GetCompensationMode()) << c.name;
        EXPECT_TRUE(c.target->IsCompensationModeSet()) << c.name;
        EXPECT_EQ(4, c.target->GetCalibMode()) << c.name;
        // Only the coefficients come from the reference. The target keeps its own temperatures and
        // factors, which describe its own measurement.
        EXPECT_EQ(own, c.target->GetTemperatures()) << c.name;
        EXPECT_EQ(factors, c.target->GetCorrectionFactors()) << c.name;
    }
}

// With no temperature difference the mode becomes 1 instead of 3. The reference holds empty
// vectors, which shows that the temperatures and factors come from the arguments and not from the
// reference object.
TEST(TemperatureCompensation, EqualTemperaturesTakeTheReferenceOver) {
    const std::vector<double> temperatures = {21.5};
    const Compensated reference =
        createConstantsFunctionalTof2TemperatureCompensation(1, 2000, 0.5, 0, 0, {}, {}, 0);
    const Compensated target =
        createConstantsFunctionalTof2TemperatureCompensation(0, 1, 0, 0, 0, temperatures, {3}, 0);
    target->AdaptToReference(reference, temperatures, {3});
    EXPECT_EQ(1, target->GetCompensationMode());
    const Coefficients actual = coefficientsOf(target);
    EXPECT_EQ(1, actual.c0);
    expectClose(2000, actual.c1, "c1 up to the conversion through a1");
    // No factor is involved here, so c0 and c2 arrive unchanged and are compared exactly. Only c1
    // needs a tolerance.
    EXPECT_EQ(0.5, actual.c2);
}

// One temperature of its own against two in the reference is no error for TOF1: the coefficients
// stay at 7, 8 and 9, and only mode 1 tells that the call was made. TOF2 throws for such a
// mismatch, so the two kinds cannot share this expectation.
TEST(TemperatureCompensation, Tof1LengthMismatchOnlySetsTheMode) {
    const Compensated target =
        createConstantsFunctionalTof1TemperatureCompensation(7, 8, 9, {25}, {1}, 0);
    const Compensated reference =
        createConstantsFunctionalTof1TemperatureCompensation(1, 2000, 0.5, {}, {}, 0);
    target->AdaptToReference(reference, {1, 2}, {3});
    EXPECT_EQ(1, target->GetCompensationMode());
    const Coefficients actual = coefficientsOf(target);
    EXPECT_EQ(7, actual.c0);
    EXPECT_EQ(8, actual.c1);
    EXPECT_EQ(9, actual.c2);
}

TEST(TemperatureCompensation, Errors) {
    const Compensated tof1Reference =
        createConstantsFunctionalTof1TemperatureCompensation(1, 2000, 0.5, {}, {}, 0);
    const Compensated tof2Reference =
        createConstantsFunctionalTof2TemperatureCompensation(1, 2000, 0.5, 0, 0, {}, {}, 0);
    // invalidArgument tells which exception type is due, and modeAfter holds the mode the target
    // must have once the error has been thrown.
    struct Case {
        const char* name;
        Compensated target;
        Compensated reference;
        std::vector<double> referenceTemperatures;
        bool invalidArgument;
        std::string text;
        int modeAfter;
    };
    // A wrong or absent reference gives std::invalid_argument, while unsuitable vectors give
    // std::runtime_error. The first four rows fail before the mode is touched and leave it at 0.
    // The length check of TOF2 comes after the mode has been set, so that target keeps 3 although
    // nothing was adapted. The texts are compared in full, including double blanks and tabs.
    const Case cases[] = {
        {"TOF1 with a TOF2 reference",
         createConstantsFunctionalTof1TemperatureCompensation(7, 8, 9, {25}, {1}, 0),
         tof2Reference,
         {25},
         true,
         "qorv::calibration::Transformation::CalibrationConstantsFunctionalTOF1Temperature"
         "Compensation::AdaptToReference: referenceConstants is not of type "
         "ICalibrationConstantsFunctionalTOF1",
         0},
        {"TOF1 without temperatures",
         createConstantsFunctionalTof1TemperatureCompensation(7, 8, 9, {}, {}, 0),
         tof1Reference,
         {},
         false,
         "CalibrationConstantsFunctionalTOF1TemperatureCompensation::AdaptToReference: empty "
         "temperatures vector",
         0},
        {"TOF2 with no reference",
         createConstantsFunctionalTof2TemperatureCompensation(7, 8, 9, 1, 2, {25}, {1}, 0),
         nullptr,
         {25},
         true,
         "qorv::calibration::Transformation::CalibrationConstantsFunctionalTOF2Temperature"
         "Compensation::AdaptToReference:  is not of type ICalibrationConstantsFunctionalTOF1",
         0},
        {"TOF2 without temperatures",
         createConstantsFunctionalTof2TemperatureCompensation(7, 8, 9, 1, 2, {}, {}, 0),
         tof2Reference,
         {},
         false,
         "CalibrationConstantsFunctionalTOF2TemperatureCompensation::AdaptToReference: "
         "Temperature vector is empty.",
         0},
        {"TOF2 with vectors of another length",
         createConstantsFunctionalTof2TemperatureCompensation(7, 8, 9, 1, 2, {25, 30}, {1, 2}, 0),
         tof2Reference,
         {1, 2, 3},
         false,
         "CalibrationConstantsFunctionalTOF2TemperatureCompensation::AdaptToReference: Parameter "
         "vectors have inappropriate size: \t\t\t\t\t\t\t\t\t\t\t m_measTemp.size() = 2, "
         "referenceTemperatures.size() = 3, temperatureFactors.size() = 1",
         3},
    };
    for (const Case& c : cases) {
        const Coefficients before = coefficientsOf(c.target);
        try {
            // Each row passes a single factor, which is the temperatureFactors.size() = 1 in the
            // last text. The two factors stored in that target are not the ones counted.
            c.target->AdaptToReference(c.reference, c.referenceTemperatures, {1});
            // ADD_FAILURE does not leave the function, so the remaining rows still run.
            ADD_FAILURE() << "no error: " << c.name;
        } catch (const std::invalid_argument& error) {
            // Here testing is the project's nested namespace, not the one of GoogleTest, because
            // lookup starts inside qorv::calibration.
            EXPECT_TRUE(testing::isTraced(error));
            EXPECT_TRUE(c.invalidArgument) << c.name;
            EXPECT_EQ(c.text, error.what()) << c.name;
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(testing::isTraced(error));
            EXPECT_FALSE(c.invalidArgument) << c.name;
            EXPECT_EQ(c.text, error.what()) << c.name;
        }
        EXPECT_EQ(c.modeAfter, c.target->GetCompensationMode()) << c.name;
        const Coefficients after = coefficientsOf(c.target);
        // An error must not leave the coefficients half adapted.
        EXPECT_EQ(before.c1, after.c1) << c.name;
        EXPECT_EQ(before.c3, after.c3) << c.name;
    }
}

TEST(TemperatureCompensation, ModesAndEquality) {
    const Compensated tof1 =
        createConstantsFunctionalTof1TemperatureCompensation(1, 2, 3, {25}, {1}, 3);
    EXPECT_TRUE(tof1->IsCompensationModeSet());
    tof1->SetTemperatures({});
    // New temperatures make the earlier compensation out of date, so the mode falls from 3 to 2
    // and no longer counts as set. This happens even for an empty vector.
    EXPECT_EQ(2, tof1->GetCompensationMode());
    EXPECT_FALSE(tof1->IsCompensationModeSet());
    // The setter stores the number as it is. The check for known modes is in
    // compensationModeFromInt, not here.
    tof1->SetCompensationMode(17);
    EXPECT_EQ(17, tof1->GetCompensationMode());
    tof1->SetCorrectionFactors({4, 5});
    // Unlike new temperatures, new correction factors leave the mode alone.
    EXPECT_EQ(17, tof1->GetCompensationMode());

    // TOF1: correction factors take no part; TOF2: they do.
    const auto tof1With = [](std::vector<double> factors) {
        return createConstantsFunctionalTof1TemperatureCompensation(1, 2, 3, {25}, factors, 3);
    };
    const auto tof2With = [](std::vector<double> factors) {
        return createConstantsFunctionalTof2TemperatureCompensation(1, 2, 3, 4, 5, {25}, factors,
                                                                    3);
    };
    EXPECT_TRUE(tof1With({1})->IsEqual(tof1With({2})));
    EXPECT_FALSE(tof2With({1})->IsEqual(tof2With({2})));
    EXPECT_TRUE(tof2With({1})->IsEqual(tof2With({1})));
    // Equal coefficients are not enough: plain constants never equal compensated ones, for either
    // kind.
    EXPECT_FALSE(tof2With({1})->IsEqual(createConstantsFunctionalTof2(1, 2, 3, 4, 5)));
    EXPECT_FALSE(tof1With({1})->IsEqual(createConstantsFunctionalTof1(1, 2, 3)));
    EXPECT_FALSE(tof1With({1})->IsEqual(
        createConstantsFunctionalTof1TemperatureCompensation(1, 2, 3, {26}, {1}, 3)));
    // The mode takes part in the comparison too, here 3 against 1.
    EXPECT_FALSE(tof1With({1})->IsEqual(
        createConstantsFunctionalTof1TemperatureCompensation(1, 2, 3, {25}, {1}, 1)));
    // Temperatures (and the TOF2 factors) compare exactly, unlike the coefficients.
    const double ulpAbove25 = std::nextafter(25.0, 26.0);
    EXPECT_FALSE(tof1With({1})->IsEqual(
        createConstantsFunctionalTof1TemperatureCompensation(1, 2, 3, {ulpAbove25}, {1}, 3)));
    EXPECT_FALSE(tof2With({1})->IsEqual(tof2With({std::nextafter(1.0, 2.0)})));
    // c0 is off by one unit in the last place and still counts as equal, while the same step in a
    // factor, one check earlier, does not.
    EXPECT_TRUE(tof2With({1})->IsEqual(createConstantsFunctionalTof2TemperatureCompensation(
        std::nextafter(1.0, 2.0), 2, 3, 4, 5, {25}, {1}, 3)));
}

// Only 1, 2 and 3 convert. Mode 0 is rejected as well, although constants can be created with it,
// so code has to handle 0 before converting.
TEST(TemperatureCompensation, CompensationModeFromInt) {
    using Interface = ICalibrationConstantsFunctionalTemperatureCompensation;
    for (const int mode : {1, 2, 3}) {
        EXPECT_EQ(mode, Interface::compensationModeFromInt(mode));
    }
    for (const int mode : {0, 4, -1}) {
        try {
            Interface::compensationModeFromInt(mode);
            ADD_FAILURE() << mode;
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(testing::isTraced(error));
            EXPECT_EQ(
                "ICalibrationConstantsFunctionalTemperatureCompensation::compensationModeFromInt: "
                "No such compensation mode: " +
                    std::to_string(mode),
                error.what());
        }
    }
}

}  // namespace
}  // namespace qorv::calibration
