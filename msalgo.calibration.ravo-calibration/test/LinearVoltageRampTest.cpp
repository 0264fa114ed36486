/*
 * Checks the ramp's line at its end points and in between, in both polarities, and the refusal of
 * invalid arguments. Expected voltages come straight from the constructor arguments, so slope and
 * intercept are tested through their effect as well as directly.
 */
#include "qorv/calibration/ravo/LinearVoltageRamp.hpp"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "qorv/test/ErrorKinds.hpp"

namespace qorv::calibration::ravo {
namespace {

using qorv::test::tracedErrorText;

TEST(LinearVoltageRampTest, DecreasingPositiveRampMapsItsEndsAndBack) {
    const LinearVoltageRamp ramp(0, 1000, 100.0, 50.0);
    EXPECT_FALSE(ramp.isNegative());
    EXPECT_DOUBLE_EQ(ramp.voltage(0), 100.0);
    EXPECT_DOUBLE_EQ(ramp.voltage(1000), 50.0);
    // (100 - 50) / (0 - 1000) = -0.05. With no delay the intercept equals vstart, and 75 V lies at
    // (75 - 100) / -0.05 = 500.
    EXPECT_DOUBLE_EQ(ramp.slope(), -0.05);
    EXPECT_DOUBLE_EQ(ramp.intercept(), 100.0);
    EXPECT_DOUBLE_EQ(ramp.scanNum(75.0), 500.0);
    EXPECT_EQ(ramp.toString(),
              "[ LinearVoltageRamp: ndelay = 0, ncycles = 1000, voltage = 100 ... 50 (pol=+) ]");
}

// With a delay of 20 the intercept is no longer vstart, so a mix-up of the two would miss -150.5 V
// at scan 20.
TEST(LinearVoltageRampTest, DelayedNegativeRampHitsItsVoltagesAtTheDelayAndTheEnd) {
    const LinearVoltageRamp ramp(20, 880, -150.5, -40.25);
    EXPECT_TRUE(ramp.isNegative());
    EXPECT_NEAR(ramp.voltage(20), -150.5, 1e-12);
    EXPECT_NEAR(ramp.voltage(900), -40.25, 1e-12);
    EXPECT_NEAR(ramp.scanNum(ramp.voltage(333.25)), 333.25, 1e-9);
    EXPECT_EQ(ramp.toString(),
              "[ LinearVoltageRamp: ndelay = 20, ncycles = 880, voltage = -150.5 ... -40.25 "
              "(pol=-) ]");
}

TEST(LinearVoltageRampTest, EndScanBeyondTheIntRangeIsExact) {
    // Both values fit in 32 bits, but their sum exceeds 2147483647.
    const LinearVoltageRamp ramp(2147483000, 2147483000, 10.0, 5.0);
    EXPECT_EQ(ramp.nend(), 4294966000LL);
    EXPECT_NEAR(ramp.voltage(4294966000.0), 5.0, 1e-6);
}

struct RampCase {
    int ndelay;
    int ncycles;
    double vstart;
    double vend;
    const char* error;
};

TEST(LinearVoltageRampTest, RefusesBadRampsInTheOrderOfItsChecks) {
    // The first rows break several rules at once, and the expected text shows which check wins. A
    // zero vstart is handled as negative mode, so 0 ... -50 fails on direction and 0 ... 50 on the
    // zero crossing.
    const RampCase cases[] = {
        {-1, 0, 5, 5, "Vend must be != Vstart."},
        {-1, 0, 5, 4, "ncycles must be > 0."},
        {-1, 1, 5, 4, "ndelay must be >= 0."},
        {0, 1000, 50, 100, "Ramp in positive mode must be decreasing."},
        {0, 1000, -50, -100, "Ramp in negative mode must be increasing."},
        {0, 1000, 0, -50, "Ramp in negative mode must be increasing."},
        {0, 1000, -50, 0, "Voltage ramp has zero crossing (not allowed)."},
        {0, 1000, 0, 50, "Voltage ramp has zero crossing (not allowed)."},
        {0, 1000, 50, -10, "Voltage ramp has zero crossing (not allowed)."},
        {0, 1000, -50, 10, "Voltage ramp has zero crossing (not allowed)."},
    };
    for (const RampCase& c : cases) {
        const auto thrown = tracedErrorText<std::invalid_argument>(
            [&] { LinearVoltageRamp(c.ndelay, c.ncycles, c.vstart, c.vend); });
        EXPECT_EQ(thrown, c.error)
            << c.ndelay << " " << c.ncycles << " " << c.vstart << " " << c.vend;
    }
    EXPECT_NO_THROW(LinearVoltageRamp(0, 1000, -100, -50));
    EXPECT_TRUE(LinearVoltageRamp(0, 1000, -100, -50).isNegative());
}

}  // namespace
}  // namespace qorv::calibration::ravo
