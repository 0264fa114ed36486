// The time-of-flight functional constants: stored c1 against the computation view's a1, type
// codes, equality and cloning.

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "qorv/calibration/Clone.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTemperatureCompensation.hpp"

namespace qorv::calibration {
namespace {

using namespace Constants;

// Shared by both compensated cases; the clone test also compares the source's temperatures with
// this list after changing the copy.
const std::vector<double> kTemperatures = {25, 30};
const std::vector<double> kFactors = {10, 20};

// One kind of constants to run a test on. Calling make builds a new object each time, so a test
// can change its object without affecting the next case or another test.
struct TofCase {
    const char* name;
    int type;
    std::function<ICalibrationConstantsFunctionalPtr()> make;  // c0 1, c1 2000, c2 0.5
};

std::vector<TofCase> tofCases() {
    return {
        {"TOF1", 1, [] { return createConstantsFunctionalTof1(1, 2000, 0.5); }},
        {"TOF1 temperature-compensated", 9,
         [] {
             return createConstantsFunctionalTof1TemperatureCompensation(
                 1, 2000, 0.5, kTemperatures, kFactors, 3);
         }},
        {"TOF2", 12, [] { return createConstantsFunctionalTof2(1, 2000, 0.5, 0, 0); }},
        {"TOF2 temperature-compensated", 13,
         [] {
             return createConstantsFunctionalTof2TemperatureCompensation(
                 1, 2000, 0.5, 0, 0, kTemperatures, kFactors, 3);
         }},
    };
}

// The stored coefficients through the family interface each class offers.
double storedC1(const ICalibrationConstantsFunctionalPtr& constants) {
    // A TOF2 object does not answer the TOF1 interface, so this cast tells the families apart, and
    // it accepts the compensated TOF1 class too. The second cast is used without a check: the
    // argument must belong to one of the two families.
    if (const auto tof1 =
            boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF1>(constants)) {
        return tof1->GetC1();
    }
    return boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF2>(constants)->GetC1();
}

// Stored c1 and the view's a1 are tied by a1 = 1e12 / c1 in both directions. Reading 2000 gives
// 1e12 / 2000 = 5e8, and writing 2.5e6 stores 1e12 / 2.5e6 = 400000. Both interfaces act on the
// same object, so a write through the view shows in the family getter.
TEST(TofConstants, FamilyInterfaceStoresC1AndTheViewShowsA1) {
    for (const TofCase& c : tofCases()) {
        const ICalibrationConstantsFunctionalPtr constants = c.make();
        EXPECT_EQ(c.type, constants->GetCalibrationType()) << c.name;
        // Newly built constants carry calib mode -1 until SetCalibMode is called.
        EXPECT_EQ(-1, constants->GetCalibMode()) << c.name;

        const auto view =
            boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalComputationQuadratic>(
                constants);
        ASSERT_TRUE(view) << c.name;
        EXPECT_EQ(2000, storedC1(constants)) << c.name;
        // GetC1 exists in both interfaces with different meanings, so the interface it is called
        // through decides whether the stored value or a1 comes back. c0 and c2 are the same in
        // both.
        EXPECT_EQ(5e8, view->GetC1()) << c.name;
        EXPECT_EQ(1, view->GetC0()) << c.name;
        EXPECT_EQ(0.5, view->GetC2()) << c.name;
        EXPECT_FALSE(view->IsQuadraticFlagSet()) << c.name;
        // This is a1 divided by c1 once more: 5e8 / 2000 = 2.5e5.
        EXPECT_DOUBLE_EQ(1e12 / (2000.0 * 2000.0), view->GetQuadraticFactor()) << c.name;

        view->SetC1(2.5e6);  // a1
        EXPECT_EQ(400000, storedC1(constants)) << c.name;
        EXPECT_EQ(2.5e6, view->GetC1()) << c.name;

        // Zero gives IEEE infinity, without error.
        view->SetC1(0);
        EXPECT_TRUE(std::isinf(storedC1(constants))) << c.name;
    }
}

TEST(TofConstants, Tof2TemperatureCompensatedAnswersBothInterfaces) {
    const auto constants = createConstantsFunctionalTof2TemperatureCompensation(
        1, 2, 3, 4, 5, kTemperatures, kFactors, 0);
    EXPECT_EQ(13, constants->GetCalibrationType());
    const auto tof2 = boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF2>(constants);
    ASSERT_TRUE(tof2);
    EXPECT_EQ(4, tof2->GetC3());
    EXPECT_EQ(5, tof2->GetC4());
    EXPECT_FALSE(boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF1>(constants));
    // Empty temperature and factor lists are accepted at construction, and compensation does not
    // take the object out of its family.
    EXPECT_TRUE(boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF1>(
        createConstantsFunctionalTof1TemperatureCompensation(1, 2, 3, {}, {}, 0)));
}

TEST(TofConstants, IsEqualWithRelativeTolerance) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The default mode matches that of newly built constants, so only the cases that name a mode
    // differ in it.
    const auto tof1 = [](double c0, double c1, double c2, int mode = -1) {
        auto constants = createConstantsFunctionalTof1(c0, c1, c2);
        constants->SetCalibMode(mode);
        return ICalibrationConstantsFunctionalPtr(constants);
    };
    const auto tof2 = [](double c4, int mode = -1) {
        auto constants = createConstantsFunctionalTof2(1, 2000, 0.5, 1e-9, c4);
        constants->SetCalibMode(mode);
        return ICalibrationConstantsFunctionalPtr(constants);
    };
    struct Case {
        const char* name;
        ICalibrationConstantsFunctionalPtr a;
        ICalibrationConstantsFunctionalPtr b;
        bool equal;
    };
    // The tolerance is relative and very tight. Near 2000 neighbouring doubles are about 2.3e-13
    // apart, so adding 1e-12 moves c1 by 4 steps, about 4.5e-16 of its value, and passes; adding
    // 2e-12 moves it by 9 steps, about 1e-15, and fails. Two zeros must compare equal although
    // their relative tolerance is zero, while NaN equals nothing, itself included. The compensated
    // case shows that a plain TOF1 ignores the other object's type code and temperature data.
    const Case cases[] = {
        {"TOF1 within tolerance", tof1(1, 2000, 0.5), tof1(1, 2000 + 1e-12, 0.5), true},
        {"TOF1 beyond tolerance", tof1(1, 2000, 0.5), tof1(1, 2000 + 2e-12, 0.5), false},
        {"TOF1 calib modes differ", tof1(1, 2000, 0.5), tof1(1, 2000, 0.5, 0), false},
        {"TOF1 NaN", tof1(nan, 2000, 0.5), tof1(nan, 2000, 0.5), false},
        {"TOF1 zeros", tof1(0, 2000, 0), tof1(0, 2000, 0), true},
        {"TOF1 and a compensated TOF1 from the plain side", tof1(1, 2000, 0.5),
         createConstantsFunctionalTof1TemperatureCompensation(1, 2000, 0.5, {1}, {2}, 3), true},
        {"TOF1 and TOF2", tof1(1, 2000, 0.5), tof2(0), false},
        {"TOF2 equal", tof2(0.75), tof2(0.75), true},
        {"TOF2 c4 one ulp apart", tof2(0.75), tof2(std::nextafter(0.75, 1.0)), true},
        {"TOF2 calib modes differ", tof2(0.75), tof2(0.75, 2), false},
        {"TOF2 c4 differs by 1e-12", tof2(0.75), tof2(0.75 * (1 + 1e-12)), false},
        {"TOF2 and TOF1", tof2(0), tof1(1, 2000, 0.5), false},
        {"TOF1 and nothing", tof1(1, 2000, 0.5), nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.equal, c.a->IsEqual(c.b)) << c.name;
    }
}

TEST(TofConstants, ClonesAreIndependent) {
    for (const TofCase& c : tofCases()) {
        const ICalibrationConstantsFunctionalPtr source = c.make();
        const ICalibrationConstantsFunctionalPtr copy = clone(source);
        // Compared before the copy is changed, since the new c0 and calib mode below would make
        // the two unequal.
        EXPECT_TRUE(copy->IsEqual(source)) << c.name;
        EXPECT_EQ(c.type, copy->GetCalibrationType()) << c.name;
        boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalComputationLinear>(copy)->SetC0(
            42);
        copy->SetCalibMode(3);
        EXPECT_EQ(
            1, boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalComputationLinear>(source)
                   ->GetC0())
            << c.name;
        EXPECT_EQ(-1, source->GetCalibMode()) << c.name;
        // The cast is empty for the plain classes, so only the compensated ones run this part.
        // Replacing the copy's list must leave the source with its own two temperatures, which a
        // list shared between them would not.
        if (const auto compensated =
                boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTemperatureCompensation>(
                    copy)) {
            compensated->SetTemperatures({1, 2, 3});
            EXPECT_EQ(
                kTemperatures,
                boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTemperatureCompensation>(
                    source)
                    ->GetTemperatures())
                << c.name;
        }
    }
    // clone through the family interface as well.
    const ICalibrationConstantsFunctionalTOF1Ptr tof1 = createConstantsFunctionalTof1(1, 2, 3);
    // Cloning a family pointer gives a family pointer back, so SetC0 can be called without a cast.
    const ICalibrationConstantsFunctionalTOF1Ptr copy = clone(tof1);
    copy->SetC0(7);
    EXPECT_EQ(1, tof1->GetC0());
}

TEST(TofConstants, ReadingBadCalibModesLeavesThemUnchanged) {
    // The calib mode is written as a number; text beyond the int range (or none) is not read.
    const char* const texts[] = {"1 2 3 1e20 ", "1 2 3 -3e9 ", "1 2 3 ", "1 2 3 abc "};
    for (const char* text : texts) {
        // A new object for each text keeps values read from an earlier text out of the check. Mode
        // 5 is set first because it differs from the initial -1, which tells "left alone" apart
        // from "reset".
        CalibrationConstantsFunctionalTOF1 tof1(0, 0, 0);
        tof1.SetCalibMode(5);
        tof1.Deserialize(text);
        EXPECT_EQ(5, tof1.GetCalibMode()) << text;
        // The coefficients ahead of the bad mode are still taken over; a failed mode does not undo
        // them.
        EXPECT_EQ(3, tof1.GetC2()) << text;
    }
    CalibrationConstantsFunctionalTOF2 tof2(0, 0, 0, 0, 0);
    tof2.Deserialize("1 2 3 4 5 -2.9 rest");
    // The fraction is cut towards zero, so -2.9 becomes -2 and not -3, and the text after the
    // number is ignored.
    EXPECT_EQ(-2, tof2.GetCalibMode());
    EXPECT_EQ(5, tof2.GetC4());
}

}  // namespace
}  // namespace qorv::calibration
