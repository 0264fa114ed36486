// Functional constants of the linear, Travine and FTMS families.

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "ErrorKinds.hpp"
#include "qorv/calibration/Clone.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalFTMS04.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalFTMS1356.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalLinear.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTravine.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"

namespace qorv::calibration {
namespace {

using namespace Constants;

// Gives null when the object does not offer the view, which the tests use to tell whether it does.
template <class View, class Constants>
boost::shared_ptr<View> as(const boost::shared_ptr<Constants>& constants) {
    return boost::dynamic_pointer_cast<View>(constants);
}

// Reads each family through the common computation views, then writes through one side and reads
// through the other, to show that the view and the family interface work on the same stored
// values.
TEST(FamilyConstants, ComputationViewsShowTheStoredValues) {
    struct Case {
        const char* name;
        ICalibrationConstantsFunctionalPtr constants;
        int type;
        double c0, c1, c2;  // as the views give them
        bool quadratic;     // offers the quadratic view
        bool flag;
    };
    // The views rename and in one case negate the stored values. FTMS04 shows beta 1.5 as c0 =
    // -1.5 and the high frequency as c1. FTMS1356 shows beta with its sign as c0, the high
    // frequency as c1 and alpha as c2. Rows without the quadratic view carry 0 and false as
    // fillers that are not compared.
    const Case cases[] = {
        {"linear", boost::make_shared<CalibrationConstantsFunctionalLinear>(2.5, 0.5), 4, 2.5, 0.5,
         0, false, false},
        {"Travine", createConstantsFunctionalTrap(1, 2, 0.25), 2, 1, 2, 0.25, true, true},
        {"FTMS04", createConstantsFunctionalFtms04(1.5, 200000, 4, 0), 3, -1.5, 200000, 0, false,
         false},
        {"FTMS1356 mode 3", createConstantsFunctionalFtms1356(0.1, 2, 300000, 3, 0), 3, 2, 300000,
         0.1, true, true},
        {"FTMS1356 mode 5", createConstantsFunctionalFtms1356(0.1, 2, 300000, 5, 0), 3, 2, 300000,
         0.1, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.type, c.constants->GetCalibrationType()) << c.name;
        const auto linear = as<ICalibrationConstantsFunctionalComputationLinear>(c.constants);
        // ASSERT rather than EXPECT, because the pointer is dereferenced next; a failure ends the
        // whole test, including the remaining rows.
        ASSERT_TRUE(linear) << c.name;
        EXPECT_EQ(c.c0, linear->GetC0()) << c.name;
        EXPECT_EQ(c.c1, linear->GetC1()) << c.name;
        const auto quadratic = as<ICalibrationConstantsFunctionalComputationQuadratic>(c.constants);
        EXPECT_EQ(c.quadratic, bool(quadratic)) << c.name;
        if (quadratic) {
            EXPECT_EQ(c.c2, quadratic->GetC2()) << c.name;
            EXPECT_EQ(c.flag, quadratic->IsQuadraticFlagSet()) << c.name;
            // The factor is the square of c1, for example 2 * 2 = 4 for Travine. This must be
            // checked before SetC1(8) below changes the stored value.
            EXPECT_EQ(c.c1 * c.c1, quadratic->GetQuadraticFactor()) << c.name;
        }
        // Writing through the view is seen by the family interface.
        linear->SetC1(8);
        EXPECT_EQ(8, linear->GetC1()) << c.name;
    }
    // The other direction: a write through the family interface shows in a view obtained
    // afterwards. For FTMS04 the sign turns here too, so beta 4 reads as c0 = -4.
    const auto travine = createConstantsFunctionalTrap(1, 2, 3);
    travine->SetC1(5);
    EXPECT_EQ(5, as<ICalibrationConstantsFunctionalComputationLinear>(travine)->GetC1());
    const auto ftms04 = createConstantsFunctionalFtms04(1.5, 2, 0, 0);
    ftms04->SetBeta(4);
    EXPECT_EQ(-4, as<ICalibrationConstantsFunctionalComputationLinear>(ftms04)->GetC0());
}

// Pins down how strict each family is. Linear and FTMS constants accept a difference in the last
// bit, Travine constants do not. Calib mode, FTMS raw mode, quadratic flag and family must match.
TEST(FamilyConstants, IsEqual) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The mode is set in every call, so the row on calib modes compares -1 with 0 while both
    // coefficients agree.
    const auto linear = [](double c0, int mode = -1) {
        auto constants = boost::make_shared<CalibrationConstantsFunctionalLinear>(c0, 0.5);
        constants->SetCalibMode(mode);
        return ICalibrationConstantsFunctionalPtr(constants);
    };
    // Mode 3 makes the constructor set the flag, and SetQuadraticFlag then overrides it, so the
    // two variants differ in the flag alone.
    const auto ftms1356 = [](bool flag) {
        auto constants = createConstantsFunctionalFtms1356(0.1, 2, 300000, 3, 0);
        constants->SetQuadraticFlag(flag);
        return ICalibrationConstantsFunctionalPtr(constants);
    };
    const double one = 1.0;
    struct Case {
        const char* name;
        ICalibrationConstantsFunctionalPtr a;
        ICalibrationConstantsFunctionalPtr b;
        bool equal;
    };
    // nextafter(1, 2) lies about 2.2e-16 above 1 and must pass for linear constants, while 1e-12,
    // some 4500 such steps, must not. The row of FTMS04 against FTMS1356 uses beta 2 and -2, so
    // both show c0 = -2 and the same c1 through the linear view and still count as different.
    const Case cases[] = {
        {"linear last bit", linear(one), linear(std::nextafter(one, 2.0)), true},
        {"linear 1e-12", linear(1), linear(1 + 1e-12), false},
        {"linear calib modes", linear(1), linear(1, 0), false},
        {"linear NaN", linear(nan), linear(nan), false},
        {"linear and TOF1", linear(1), createConstantsFunctionalTof1(1, 0.5, 0), false},
        {"Travine exact", createConstantsFunctionalTrap(1, 2, 3),
         createConstantsFunctionalTrap(1, 2, 3), true},
        {"Travine last bit", createConstantsFunctionalTrap(one, 2, 3),
         createConstantsFunctionalTrap(std::nextafter(one, 2.0), 2, 3), false},
        {"FTMS04 and FTMS1356", createConstantsFunctionalFtms04(2, 300000, 4, 0),
         createConstantsFunctionalFtms1356(0, -2, 300000, 3, 0), false},
        {"FTMS04 raw modes", createConstantsFunctionalFtms04(2, 300000, 4, 0),
         createConstantsFunctionalFtms04(2, 300000, 4, 1), false},
        {"FTMS04 equal", createConstantsFunctionalFtms04(2, 300000, 4, 1),
         createConstantsFunctionalFtms04(2, 300000, 4, 1), true},
        {"FTMS04 freq high one ulp apart", createConstantsFunctionalFtms04(2, 300000, 4, 1),
         createConstantsFunctionalFtms04(2, std::nextafter(300000.0, 1e6), 4, 1), true},
        {"FTMS04 calib modes", createConstantsFunctionalFtms04(2, 300000, 4, 1),
         createConstantsFunctionalFtms04(2, 300000, 0, 1), false},
        {"FTMS1356 alpha one ulp apart", createConstantsFunctionalFtms1356(0.1, 2, 300000, 3, 0),
         createConstantsFunctionalFtms1356(std::nextafter(0.1, 1.0), 2, 300000, 3, 0), true},
        {"FTMS1356 calib modes", createConstantsFunctionalFtms1356(0.1, 2, 300000, 3, 0),
         createConstantsFunctionalFtms1356(0.1, 2, 300000, 6, 0), false},
        {"FTMS1356 flags", ftms1356(true), ftms1356(false), false},
        {"FTMS1356 equal", ftms1356(true), ftms1356(true), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.equal, c.a->IsEqual(c.b)) << c.name;
        // Constants must equal their own clone; only the NaN row is excused, since NaN equals
        // nothing. The std::string makes this a comparison of text, where two plain char pointers
        // would compare addresses.
        EXPECT_TRUE(c.a->IsEqual(clone(c.a)) || c.name == std::string("linear NaN")) << c.name;
    }
}

TEST(FamilyConstants, FtmsCalibModes) {
    // Demands std::invalid_argument with location and trace and with exactly this text. An
    // exception of another type is not caught here and fails the test by itself.
    const auto expectError = [](const std::function<void()>& call, const std::string& text) {
        try {
            call();
            ADD_FAILURE() << "no error: " << text;
        } catch (const std::invalid_argument& error) {
            EXPECT_TRUE(testing::isTraced(error));
            EXPECT_EQ(text, error.what());
        }
    };
    const std::string ftms04Error =
        "CalibrationConstantsFunctionalFTMS04::SetCalibMode: Invalid FTMS mode: 0 or 4 are "
        "possible";
    const std::string ctorError =
        "CalibrationConstantsFunctionalFTMS1356 c'tor: Invalid FTMS Mode: 1, 3, 5 and 6 are valid";
    const std::string set1356Error =
        "CalibrationConstantsFunctionalFTMS1356::SetCalibMode: Invalid FTMS Mode: 1, 3, 5 and 6 "
        "are valid";

    // FTMS04: the constructor stores any mode, SetCalibMode only 0 and 4.
    CalibrationConstantsFunctionalFTMS04 ftms04(1.5, 200000, 5);
    EXPECT_EQ(5, ftms04.GetCalibMode());
    EXPECT_EQ(0, ftms04.GetFtmsRawMode());
    EXPECT_FALSE(ftms04.IsFtmsFlagSet());
    // Mode 5 is refused by the setter although the constructor stored it, and -4 shows that the
    // sign counts. The check after each refusal proves that a rejected mode leaves the old one in
    // place.
    for (const int mode : {5, -4, 2}) {
        expectError([&] { ftms04.SetCalibMode(mode); }, ftms04Error);
        EXPECT_EQ(5, ftms04.GetCalibMode());
    }
    for (const int mode : {0, 4}) {
        ftms04.SetCalibMode(mode);
        EXPECT_EQ(mode, ftms04.GetCalibMode());
    }

    // FTMS1356: 1, 3, 5, 6 accepted; the constructor sets the flag for 3 and 6.
    for (const int mode : {0, 2, 4, 7, -1}) {
        expectError([&] { CalibrationConstantsFunctionalFTMS1356(0, 1, 2, mode); }, ctorError);
    }
    CalibrationConstantsFunctionalFTMS1356 ftms1356(0, 1, 2, 1);
    EXPECT_FALSE(ftms1356.IsQuadraticFlagSet());
    // Starts from mode 1, whose constructor leaves the flag off, so passing through 3 and 6 would
    // reveal a setter that switches it on. Mode 1 stands last because the loop after this one
    // expects it to be still in force.
    for (const int mode : {3, 5, 6, 1}) {
        ftms1356.SetCalibMode(mode);
        EXPECT_EQ(mode, ftms1356.GetCalibMode());
        EXPECT_FALSE(ftms1356.IsQuadraticFlagSet()) << "SetCalibMode keeps the flag";
    }
    for (const int mode : {0, 2, 4, 7, -1}) {
        expectError([&] { ftms1356.SetCalibMode(mode); }, set1356Error);
        EXPECT_EQ(1, ftms1356.GetCalibMode());
    }

    // AssimilateIndexOffset sets the ftms raw mode to 0 and nothing else.
    CalibrationConstantsFunctionalFTMS1356 withRawMode(0.5, 1, 2, 6, 3);
    // The copy has to be taken before the call. Putting raw mode 3 back afterwards and comparing
    // with the copy then shows that the other values were left alone.
    const auto before = boost::make_shared<CalibrationConstantsFunctionalFTMS1356>(withRawMode);
    withRawMode.AssimilateIndexOffset(12.5);
    EXPECT_EQ(0, withRawMode.GetFtmsRawMode());
    withRawMode.SetFtmsRawMode(3);
    EXPECT_TRUE(withRawMode.IsEqual(before));

    // Deserialize sets the coefficients, then refuses a mode it does not accept.
    CalibrationConstantsFunctionalFTMS04 read(9, 9, 0, 7);
    // Four fields are consumed, the second being beta and the third the high frequency. Calib mode
    // 4 and raw mode 1 are taken from the text behind them, yet that text is still returned whole,
    // up to the line end.
    const std::string rest = read.Deserialize("0 1.5 200000 0 1024 4 1 1000 500000 \nnext");
    EXPECT_EQ(" 1024 4 1 1000 500000 ", rest);
    EXPECT_EQ(1.5, read.GetBeta());
    EXPECT_EQ(200000, read.GetFreqHigh());
    EXPECT_EQ(4, read.GetCalibMode());
    EXPECT_EQ(1, read.GetFtmsRawMode());
    // Mode 2 is refused after beta has already become 2.5. The raw mode stays 1 although the text
    // says 0, so it is not stored before the mode is accepted.
    expectError([&] { read.Deserialize("0 2.5 300000 0 1024 2 0 1000 500000 "); }, ftms04Error);
    EXPECT_EQ(2.5, read.GetBeta());
    EXPECT_EQ(4, read.GetCalibMode());
    EXPECT_EQ(1, read.GetFtmsRawMode());
}

TEST(FamilyConstants, LinearAndTravineReadTheirValues) {
    CalibrationConstantsFunctionalLinear linear(0, 0);
    // What follows the two numbers comes back with its leading blank, and the second line is
    // dropped.
    EXPECT_EQ(" tail", linear.Deserialize("1.5 -2 tail\nsecond line"));
    EXPECT_EQ(1.5, linear.GetC0());
    EXPECT_EQ(-2, linear.GetC1());
    // For linear constants the index offset leaves c0 unchanged.
    linear.AssimilateIndexOffset(3);
    EXPECT_EQ(1.5, linear.GetC0());

    CalibrationConstantsFunctionalTravine travine(0, 0);
    // A line break before the first number is skipped like a blank, while the one after the
    // numbers ends the returned text.
    EXPECT_EQ(" rest of line", travine.Deserialize("\n 1 2 3 rest of line\nmore"));
    EXPECT_EQ(3, travine.GetC2());
    // Short text: the fields that are not there stay as they were.
    CalibrationConstantsFunctionalTravine shortText(7, 8, 9);
    // Reading stops at the x, so only c0 is replaced; the unread x is not returned either.
    EXPECT_EQ("", shortText.Deserialize("1 x"));
    EXPECT_EQ(1, shortText.GetC0());
    EXPECT_EQ(8, shortText.GetC1());
    EXPECT_EQ(9, shortText.GetC2());
}

}  // namespace
}  // namespace qorv::calibration
