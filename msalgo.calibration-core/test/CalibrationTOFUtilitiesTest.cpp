/*
 * Exercises the TOF calibration helpers: the c1/a1 conversion, reading coefficients out of a
 * transformator, and replacing them in place. Each test wraps functional constants in a small
 * quadratic model, calls a Get or Set overload on it, then inspects the constants the model holds
 * afterwards. The three-number overloads serve TOF1 and the five-number ones TOF2, and a mismatch
 * must throw std::invalid_argument with an exact text. Reads happen before writes on the same
 * model, so the output variables show the original values while the model shows the new ones.
 */
#include "ErrorKinds.hpp"
#include "qorv/calibration/Utilities/CalibrationTOFUtilities.hpp"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "TestModels.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"

namespace qorv::calibration {
namespace {

using Utilities::createCalibrationTOFUtilities;

// The physical constants are the same for every model here; the raw values checked below depend on
// c0, c1 and c2 alone.
ICalibrationTransformatorPtr modelWith(const ICalibrationConstantsFunctionalPtr& functional) {
    return boost::make_shared<testing::QuadraticTestModel>(
        functional, Constants::createConstantsPhysicalTof(10, 0.5));
}

// The tabs belong to the expected message and are spliced in by count, because the test compares
// the whole text. This message ends without a full stop, unlike the other three.
const std::string kGet1Error =
    "qorv::calibration::CalibrationTOFUtilities::GetMainCalibConstants( " + std::string(5, '\t') +
    "ICalibrationTransformatorPtr transformer, double & c0, double & c1, double & c2)\n: "
    "calibration transformer is not of type ICalibrationConstantsFunctionalTOF1Ptr";
// Twelve tabs occur twice here, once inside the signature and once after the colon and space.
const std::string kGet2Error =
    "qorv::calibration::CalibrationTOFUtilities::GetMainCalibConstants(" + std::string(12, '\t') +
    "ICalibrationTransformatorPtr transformer, double & c0, double & c1, double & c2, double & "
    "c3, double & dm)\n: " +
    std::string(12, '\t') +
    "calibration transformer is not of type ICalibrationConstantsFunctionalTOF2Ptr.";
const std::string kSet1Error =
    "qorv::calibration::CalibrationTOFUtilities::SetMainCalibConstants("
    "ICalibrationTransformatorPtr "
    "transformer, double c0, double c1, double c2)\n: calibration transformer not of type "
    "ICalibrationConstantsFunctionalTOF1Ptr.";
const std::string kSet2Error =
    "qorv::calibration::CalibrationTOFUtilities::SetMainCalibConstants("
    "ICalibrationTransformatorPtr "
    "transformer, double c0, double c1, double c2, double c3, double dm)\n: calibration "
    "transformer not of type ICalibrationConstantsFunctionalTOF2Ptr.";

TEST(CalibrationTOFUtilities, ConvertsBetweenC1AndA1) {
    const auto utilities = createCalibrationTOFUtilities();
    // The two quantities are reciprocal with the factor 1e12: 1e12 / 2e8 = 5000, and 1e12 / 5000 =
    // 2e8.
    EXPECT_EQ(5000, utilities->C1ToA1(2e8));
    EXPECT_EQ(2e8, utilities->A1ToC1(5000));
    // Zero is not rejected in either direction; the division yields infinity.
    EXPECT_TRUE(std::isinf(utilities->C1ToA1(0)));
    EXPECT_TRUE(std::isinf(utilities->A1ToC1(0)));
    // A round trip divides twice and may round each time, so the comparison allows a few units in
    // the last place. For 1e300 the intermediate value is about 1e-288, still a normal double.
    for (const double x : {1.0, 3.0, 2000.000123, 7.5e-3, 1e300}) {
        EXPECT_DOUBLE_EQ(x, utilities->C1ToA1(utilities->A1ToC1(x))) << x;
    }
    EXPECT_TRUE(
        boost::dynamic_pointer_cast<ICalibrationTOFUtilities>(ICloneablePtr(utilities->Clone())));
}

TEST(CalibrationTOFUtilities, ReadsAndReplacesTheStoredCoefficients) {
    const auto utilities = createCalibrationTOFUtilities();
    struct Case {
        const char* name;
        ICalibrationConstantsFunctionalPtr functional;
        // Selects the overload pair to call; the wrong pair for a family throws instead of reading
        // a subset.
        bool tof2;
    };
    const Case cases[] = {
        {"TOF1", Constants::createConstantsFunctionalTof1(1, 2000, 0.5), false},
        {"TOF1 temperature-compensated",
         Constants::createConstantsFunctionalTof1TemperatureCompensation(1, 2000, 0.5, {25}, {1},
                                                                         3),
         false},
        {"TOF2", Constants::createConstantsFunctionalTof2(1, 2000, 0.5, 3e-9, 0.25), true},
        {"TOF2 temperature-compensated",
         Constants::createConstantsFunctionalTof2TemperatureCompensation(1, 2000, 0.5, 3e-9, 0.25,
                                                                         {25}, {1}, 3),
         true},
    };
    for (const Case& c : cases) {
        const ICalibrationTransformatorPtr model = modelWith(c.functional);
        double c0 = 0, c1 = 0, c2 = 0, c3 = 0, dm = 0;
        if (c.tof2) {
            // The read has to come before the set, since the checks on c0 to c2 after the branch
            // expect the original 1, 2000 and 0.5.
            utilities->GetMainCalibConstants(model, c0, c1, c2, c3, dm);
            EXPECT_EQ(3e-9, c3) << c.name;
            EXPECT_EQ(0.25, dm) << c.name;
            utilities->SetMainCalibConstants(model, 2, 4000, 0.25, 1e-9, 0.5);
        } else {
            utilities->GetMainCalibConstants(model, c0, c1, c2);
            utilities->SetMainCalibConstants(model, 2, 4000, 0.25);
        }
        EXPECT_EQ(1, c0) << c.name;
        EXPECT_EQ(2000, c1) << c.name << ": the stored c1, not a1";
        EXPECT_EQ(0.5, c2) << c.name;

        // The transformator took the new constants and converts with them (a1 = 1e12 / 4000).
        const auto stored = model->GetFunctionalConstants();
        // Replacing the coefficients must keep the calibration type of the constants the case
        // started with.
        EXPECT_EQ(c.functional->GetCalibrationType(), stored->GetCalibrationType()) << c.name;
        // This view returns the coefficient used in the computation, so GetC1 gives 1e12 / 4000 =
        // 2.5e8 and not the 4000 that was set.
        const auto view =
            boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalComputationQuadratic>(
                stored);
        EXPECT_EQ(2, view->GetC0()) << c.name;
        EXPECT_EQ(2.5e8, view->GetC1()) << c.name;
        EXPECT_EQ(0.25, view->GetC2()) << c.name;
        if (c.tof2) {
            const auto tof2 =
                boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF2>(stored);
            EXPECT_EQ(1e-9, tof2->GetC3()) << c.name;
            // The value passed as dm is the one the TOF2 interface returns from GetC4.
            EXPECT_EQ(0.5, tof2->GetC4()) << c.name;
        }
        // With mass 500 the terms are 0.25 * 500 = 125, sqrt(1.25e11), about 353553.39, and 2,
        // giving about 353680.39.
        const double mass = 500;
        EXPECT_DOUBLE_EQ(0.25 * mass + std::sqrt(2.5e8 * mass) + 2, model->MassToRaw(mass))
            << c.name;
    }
}

TEST(CalibrationTOFUtilities, OtherFamiliesAreRefused) {
    const auto utilities = createCalibrationTOFUtilities();
    const ICalibrationTransformatorPtr tof1 =
        modelWith(Constants::createConstantsFunctionalTof1(1, 2000, 0.5));
    const ICalibrationTransformatorPtr tof2 =
        modelWith(Constants::createConstantsFunctionalTof2(1, 2000, 0.5, 0, 0));
    const ICalibrationTransformatorPtr travine =
        modelWith(Constants::createConstantsFunctionalTrap(1, 2000, 0.5));
    double c0 = 0, c1 = 0, c2 = 0, c3 = 0, dm = 0;
    struct Case {
        std::function<void()> call;
        // A reference suffices because the message strings have namespace scope and outlive the
        // table.
        const std::string& text;
    };
    // The lambdas capture by reference, so all failing reads share the same output variables. A
    // null transformator is refused with the same text as one of the wrong family.
    const Case cases[] = {
        {[&] { utilities->GetMainCalibConstants(tof2, c0, c1, c2); }, kGet1Error},
        {[&] { utilities->GetMainCalibConstants(travine, c0, c1, c2); }, kGet1Error},
        {[&] { utilities->GetMainCalibConstants(tof1, c0, c1, c2, c3, dm); }, kGet2Error},
        {[&] { utilities->SetMainCalibConstants(tof2, 9, 9, 9); }, kSet1Error},
        {[&] { utilities->SetMainCalibConstants(tof1, 9, 9, 9, 9, 9); }, kSet2Error},
        {[&] { utilities->SetMainCalibConstants(nullptr, 9, 9, 9); }, kSet1Error},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error: " << c.text;
        } catch (const std::invalid_argument& error) {
            EXPECT_TRUE(testing::isTraced(error));
            EXPECT_EQ(c.text, error.what());
        }
    }
    // The refused reads left their outputs alone; a partial read would have stored the 1 that each
    // model has as c0.
    EXPECT_EQ(0, c0);
    const auto unchanged = boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF1>(
        tof1->GetFunctionalConstants());
    // The refused five-number set did not touch the TOF1 model either, or c1 would now be 9.
    EXPECT_EQ(2000, unchanged->GetC1());
}

}  // namespace
}  // namespace qorv::calibration
