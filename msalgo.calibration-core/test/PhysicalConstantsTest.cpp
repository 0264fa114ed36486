// The index-to-raw mapping of every physical constants family: A0/A1, index offsets and raw
// offsets.

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "ErrorKinds.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalFTMS.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalLinear.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalTravine.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"

namespace qorv::calibration {
namespace {

using namespace Constants;

// Evaluates the linear mapping with an offset still kept outside the constants. With offset 0 it
// reads the mapping alone, as needed once the offset has been folded in.
double rawOf(const ICalibrationConstantsPhysicalLinear& constants, double index, double offset) {
    return (index + offset) * constants.GetA1() + constants.GetA0();
}

// Holds a factory and not an object, because the tests change the constants and need an unused set
// for the next offset.
struct PhysicalCase {
    std::string name;
    std::function<boost::shared_ptr<ICalibrationConstantsPhysicalLinear>()> make;
};

// Lists three simple families and the FTMS constants for seven icr modes with two raw modes, 17
// cases in all.
std::vector<PhysicalCase> physicalCases() {
    std::vector<PhysicalCase> cases = {
        {"TOF", [] { return boost::make_shared<CalibrationConstantsPhysicalTOF>(12345.5, 0.25); }},
        {"linear",
         [] {
             auto linear = boost::make_shared<CalibrationConstantsPhysicalLinear>();
             // Default linear constants are the identity mapping; this moves A0 to 17.25, so the
             // offset is also folded into a value other than 0.
             linear->AdaptRawOffset(17.25, 0);
             return linear;
         }},
        {"Travine",
         [] { return boost::make_shared<CalibrationConstantsPhysicalTravine>(100, 10); }},
    };
    for (int mode = 0; mode <= 6; ++mode) {
        for (int rawMode : {0, 1}) {
            // The test below picks its expectation by the start of this name, so the wording and
            // the mode number must stay in step with it. The modes are captured by value because
            // the factory runs after the loop has ended.
            cases.push_back(
                {"FTMS icr mode " + std::to_string(mode) + " raw mode " + std::to_string(rawMode),
                 [mode, rawMode] {
                     auto ftms =
                         boost::make_shared<CalibrationConstantsPhysicalFTMS>(100000, 400000, 1001);
                     ftms->SetCalibMode(mode);
                     ftms->SetFtmsRawMode(rawMode);
                     return ftms;
                 }});
        }
    }
    return cases;
}

// Folding an index offset into the constants must give the same raw values as adding it to the
// index. For TOF with offset 10 and index 500, (500 + 10) * 0.25 + 12345.5 is 12473; afterwards A0
// is 12348 and 500 * 0.25 + 12348 is 12473 again.
TEST(PhysicalConstants, AssimilateIndexOffsetKeepsEveryRawValue) {
    const double offsets[] = {10, -3.5, 0.125};
    const double indices[] = {0, 1, 500, 1000.5};
    for (const PhysicalCase& c : physicalCases()) {
        for (const double offset : offsets) {
            const auto constants = c.make();
            std::vector<double> before;
            for (const double index : indices) {
                // The values have to be taken before the next call, which overwrites the constants
                // they are computed from.
                before.push_back(rawOf(*constants, index, offset));
            }
            constants->AssimilateIndexOffset(offset);
            for (std::size_t i = 0; i < before.size(); ++i) {
                const double after = rawOf(*constants, indices[i], 0);
                // Mode 2 is the identity raw = index + offset: it has no place for the offset.
                const double expected =
                    c.name.rfind("FTMS icr mode 2", 0) == 0 ? indices[i] : before[i];
                // The tolerance is relative for large raw values and falls back to 1e-9 absolute
                // below 1, where an expected value of 0 would leave no room at all.
                EXPECT_NEAR(expected, after, 1e-9 * std::max(1.0, std::fabs(expected)))
                    << c.name << ", offset " << offset << ", index " << indices[i];
            }
        }
    }
}

TEST(PhysicalConstants, FtmsA0A1ByIcrMode) {
    struct Case {
        int calibMode;
        int rawMode;
        double a0;
        double a1;
    };
    // A0 is freq low plus width, 100000 + 400000. A1 is the negative width divided by size - 1 in
    // modes 0, 1 and 3, giving -400, and by the full size in modes 4 to 6. Raw mode 1 leaves freq
    // low out of A0, and raw mode 7 acts like 0. Mode 2 answers the identity in both raw modes.
    const Case cases[] = {
        {0, 0, 500000, -400},
        {1, 0, 500000, -400},
        {3, 0, 500000, -400},
        {4, 0, 500000, -400000.0 / 1001},
        {5, 0, 500000, -400000.0 / 1001},
        {6, 0, 500000, -400000.0 / 1001},
        {2, 0, 0, 1},
        {0, 1, 400000, -400},
        {2, 1, 0, 1},
        {0, 7, 500000, -400},
    };
    for (const Case& c : cases) {
        const auto ftms = Constants::createConstantsPhysicalFtms(100000, 400000, 1001);
        ftms->SetCalibMode(c.calibMode);
        ftms->SetFtmsRawMode(c.rawMode);
        // A0 and A1 are read through the linear view of the same object, so the modes set above
        // take effect here.
        const auto& linear = dynamic_cast<const ICalibrationConstantsPhysicalLinear&>(*ftms);
        EXPECT_DOUBLE_EQ(c.a0, linear.GetA0()) << c.calibMode << "/" << c.rawMode;
        EXPECT_DOUBLE_EQ(c.a1, linear.GetA1()) << c.calibMode << "/" << c.rawMode;
    }
    // Constants built without values answer 0 for both and do not throw.
    const CalibrationConstantsPhysicalFTMS empty;
    EXPECT_EQ(0.0, empty.GetA0());
    EXPECT_EQ(0.0, empty.GetA1());
}

// The setter accepts a mode on either side of the range 0 to 6; the error comes when a method
// needs the mode.
TEST(PhysicalConstants, FtmsUnknownIcrModeIsAnError) {
    for (const int mode : {7, -1}) {
        CalibrationConstantsPhysicalFTMS ftms(100000, 400000, 1001);
        ftms.SetCalibMode(mode);
        const std::string expected =
            "invalid calibration constants: icr mode unknown. Expected 0..6, but got " +
            std::to_string(mode);
        // The prefix names the method that found the bad mode. ToString passes on the error of
        // GetA1, which it calls, so its text carries that name and not its own.
        const std::pair<std::function<void()>, std::string> calls[] = {
            {[&] { ftms.GetA0(); }, "CalibrationConstantsPhysicalFTMS::GetA0(): "},
            {[&] { ftms.GetA1(); }, "CalibrationConstantsPhysicalFTMS::GetA1(): "},
            {[&] { ftms.ToString(); }, "CalibrationConstantsPhysicalFTMS::GetA1(): "},
            {[&] { ftms.AssimilateIndexOffset(3); },
             "CalibrationConstantsPhysicalFTMS::AssimilateIndexOffset(): "},
        };
        for (const auto& [call, prefix] : calls) {
            try {
                call();
                // ADD_FAILURE records the failure and goes on, so the remaining calls are still
                // checked.
                ADD_FAILURE() << "no error for " << prefix;
            } catch (const std::invalid_argument& error) {
                EXPECT_TRUE(testing::isTraced(error));
                EXPECT_EQ(prefix + expected, error.what());
            }
        }
        // The rejected offset must not have changed freq low. Comparing with a copy also shows
        // that IsEqual works without A0 and A1, which would throw in this mode.
        EXPECT_EQ(100000, ftms.GetFreqLow());
        EXPECT_TRUE(ftms.IsEqual(boost::make_shared<CalibrationConstantsPhysicalFTMS>(ftms)));
    }
}

TEST(PhysicalConstants, FtmsAssimilateIndexOffsetFoldsIntoFreqLow) {
    struct Case {
        int calibMode;
        int rawMode;
        double freqLow;
        int rawModeAfter;
    };
    // In mode 0 the offset 10 adds 10 * -400 to freq low, so 100000 becomes 96000. With raw mode 1
    // freq low was not part of A0, so it becomes the bare shift -4000 and the raw mode changes to
    // 0, giving A0 = 400000 - 4000 = 396000. In mode 2 the raw mode stays as it was.
    const Case cases[] = {{0, 0, 96000, 0}, {0, 1, -4000, 0}, {2, 1, 0, 1}, {2, 0, 100000, 0}};
    for (const Case& c : cases) {
        CalibrationConstantsPhysicalFTMS ftms(100000, 400000, 1001);
        ftms.SetCalibMode(c.calibMode);
        ftms.SetFtmsRawMode(c.rawMode);
        ftms.AssimilateIndexOffset(10);
        EXPECT_DOUBLE_EQ(c.freqLow, ftms.GetFreqLow());
        EXPECT_EQ(c.rawModeAfter, ftms.GetFtmsRawMode());
    }
}

TEST(PhysicalConstants, AdaptRawOffset) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<boost::shared_ptr<ICalibrationConstantsPhysicalLinear>()> make;
        double first;
        double second;
        double expectedA0;  // NaN: expect a NaN
    };
    // Delay 0 and time base 1 put the grid on whole numbers, so the expected A0 can be read off
    // directly.
    const auto tof = [] { return boost::make_shared<CalibrationConstantsPhysicalTOF>(0, 1); };
    // A begin mass of 100 with 10 steps per unit gives a grid of 0.1, starting at A0 = 10.
    const auto travine = [] {
        return boost::make_shared<CalibrationConstantsPhysicalTravine>(100, 10);
    };
    const auto linear = [] { return boost::make_shared<CalibrationConstantsPhysicalLinear>(); };
    const auto ftms = [] {
        return boost::make_shared<CalibrationConstantsPhysicalFTMS>(1, 400000, 1001);
    };
    // Grid points are taken towards minus infinity, not towards zero, so -3.5 goes to -4. The NaN
    // rows fix the order of the comparisons: for FTMS a NaN as second value loses against the
    // first, while a NaN as first value is kept.
    const Case cases[] = {
        // Time of flight: the grid point at or below, with a 1e-8 tolerance band.
        {"TOF above a grid point", tof, 1005.5, 0, 1005},
        {"TOF just below the next one", tof, 1006 - 5e-12, 0, 1005},
        {"TOF within the band below", tof, 1005 - 5e-9, 0, 1004},
        {"TOF negative", tof, -3.5, 0, -4},
        {"TOF beyond the int range keeps the grid", tof, 1e12 + 0.5, 0, 1e12},
        {"TOF not a number leaves the delay", tof, nan, 0, 0},
        // Travine: whole index steps, grid point at or below, no tolerance.
        {"Travine up", travine, 10.25, 0, 10.2},
        {"Travine down", travine, 9.85, 0, 9.8},
        {"Travine on a grid point", travine, 10.3, 0, 10.3},
        // Linear: a0 becomes the first value, not below 0.
        {"linear negative", linear, -3, 7, 0},
        {"linear positive", linear, 5, -1, 5},
        {"linear NaN", linear, nan, 1, nan},
        // FTMS: freq low becomes the smaller value (A0 = width + freq low in mode 0).
        {"FTMS first larger", ftms, 150000, 120000, 520000},
        {"FTMS second larger", ftms, 120000, 150000, 520000},
        {"FTMS second NaN", ftms, 120000, nan, 520000},
        {"FTMS first NaN", ftms, nan, 120000, nan},
    };
    for (const Case& c : cases) {
        const auto constants = c.make();
        constants->AdaptRawOffset(c.first, c.second);
        // NaN is unequal to itself, so a row that expects it needs its own check.
        if (std::isnan(c.expectedA0)) {
            EXPECT_TRUE(std::isnan(constants->GetA0())) << c.name;
        } else {
            EXPECT_DOUBLE_EQ(c.expectedA0, constants->GetA0()) << c.name;
        }
    }
    // Without a step there is no grid to move to, and a division by the time base would not give a
    // finite delay.
    CalibrationConstantsPhysicalTOF flat(7, 0);
    flat.AdaptRawOffset(100, 0);
    EXPECT_EQ(7, flat.GetTimeDelay()) << "time base 0 leaves the delay";
    CalibrationConstantsPhysicalTravine onGrid(100, 10);
    // 10.3 has no exact binary form; the begin mass still has to come out as 103 and not one step
    // lower.
    onGrid.AdaptRawOffset(10.3, 0);
    EXPECT_EQ(103, onGrid.GetBeginRawMass());
}

TEST(PhysicalConstants, IsEqualByFamily) {
    const auto tof = Constants::createConstantsPhysicalTof(100, 0.25);
    EXPECT_EQ(100, tof->GetTimeDelay());
    EXPECT_EQ(0.25, tof->GetTimeBase());
    const auto& tofLinear = dynamic_cast<const ICalibrationConstantsPhysicalLinear&>(*tof);
    EXPECT_EQ(100, tofLinear.GetA0());
    EXPECT_EQ(0.25, tofLinear.GetA1());
    // A difference in the last few bits of a double counts as equal, while a relative difference
    // of 1e-12 does not.
    EXPECT_TRUE(tof->IsEqual(Constants::createConstantsPhysicalTof(100 * (1 + 2.2e-16), 0.25)));
    EXPECT_FALSE(tof->IsEqual(Constants::createConstantsPhysicalTof(100 * (1 + 1e-12), 0.25)));
    // Another family or an empty pointer is simply unequal, not an error.
    EXPECT_FALSE(tof->IsEqual(Constants::createConstantsPhysicalTrap(100, 4)));
    EXPECT_FALSE(tof->IsEqual({}));

    // The linear class compares A0 and A1 of any family.
    const auto identity = boost::make_shared<CalibrationConstantsPhysicalLinear>();
    // The default linear constants have A0 = 0 and A1 = 1, and both of these families map the same
    // way with the given arguments.
    EXPECT_TRUE(identity->IsEqual(Constants::createConstantsPhysicalTof(0, 1)));
    EXPECT_TRUE(identity->IsEqual(Constants::createConstantsPhysicalTrap(0, 1)));
    EXPECT_FALSE(identity->IsEqual(Constants::createConstantsPhysicalTof(0, 2)));

    const auto trap = Constants::createConstantsPhysicalTrap(100, 10);
    EXPECT_TRUE(
        trap->IsEqual(Constants::createConstantsPhysicalTrap(std::nextafter(100.0, 200.0), 10)));
    EXPECT_FALSE(trap->IsEqual(Constants::createConstantsPhysicalTrap(100, 10.0001)));

    const auto ftms = Constants::createConstantsPhysicalFtms(1, 2, 3);
    // The concrete type is kept here so that the modes can be changed afterwards; they take part
    // in the comparison just like the numbers.
    auto other = boost::make_shared<CalibrationConstantsPhysicalFTMS>(1, 2, 3);
    EXPECT_TRUE(ftms->IsEqual(other));
    other->SetFtmsRawMode(1);
    EXPECT_FALSE(ftms->IsEqual(other));
    EXPECT_TRUE(
        ftms->IsEqual(Constants::createConstantsPhysicalFtms(std::nextafter(1.0, 2.0), 2, 3)));
    EXPECT_FALSE(ftms->IsEqual(Constants::createConstantsPhysicalFtms(1, 2, 4)));
    // A new object brings the raw mode back to its default, so the calibration mode is the only
    // difference left.
    other = boost::make_shared<CalibrationConstantsPhysicalFTMS>(1, 2, 3);
    other->SetCalibMode(4);
    EXPECT_FALSE(ftms->IsEqual(other));
}

}  // namespace
}  // namespace qorv::calibration
