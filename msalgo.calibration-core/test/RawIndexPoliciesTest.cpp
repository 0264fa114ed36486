/*
 * Checks the policies that convert between a fractional index and a raw value, and the one that
 * carries mode settings between constants. RILinear does the linear arithmetic, and IndexCheck
 * wraps it with a checker that limits the index on both directions of the conversion. Constants
 * are handed over through UpdatePhysicalConstants before converting, and a rejected update must
 * leave usable state behind. Failures are compared by exception type and complete text.
 */
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "ErrorKinds.hpp"
#include "PlainCalibrationConstants.hpp"
#include "qorv/calibration/Transformation/policies/ConstantsSettingAdjustForFTMS.hpp"
#include "qorv/calibration/Transformation/policies/FTMSIndexChecker.hpp"
#include "qorv/calibration/Transformation/policies/IndexCheck.hpp"
#include "qorv/calibration/Transformation/policies/RILinear.hpp"
#include "qorv/test/ErrorKinds.hpp"

namespace qorv::calibration::Transformation {
namespace {

// Before any constants arrive the policy acts as A0 = 0, A1 = 1. With A0 = A1 = 2, index 8 gives 2
// + 2 * 8 = 18. The second argument is an offset added to the index, so 2 + 2 * (8 + 2) = 22, and
// on the way back it is subtracted: (18 - 2) / 2 - 2 = 6.
TEST(RILinear, StartsAsIdentityAndFollowsTheConstants) {
    RILinear policy;
    EXPECT_EQ(7.25, policy.DIndexToRaw(7.25, 0.0));
    EXPECT_EQ(7.25, policy.RawToDIndex(7.25, 0.0));
    policy.UpdatePhysicalConstants(testing::plainPhysical(2.0, 2.0));
    EXPECT_EQ(18.0, policy.DIndexToRaw(8.0, 0.0));
    EXPECT_EQ(22.0, policy.DIndexToRaw(8.0, 2.0));
    EXPECT_EQ(6.0, policy.RawToDIndex(18.0, 2.0));
}

TEST(RILinear, ConstantsWithoutTheLinearViewAreRejectedAndKeepA0A1) {
    RILinear policy;
    policy.UpdatePhysicalConstants(testing::plainPhysical(2.0, 2.0));
    // An object of the wrong kind and a null pointer must end in the same error, so callers can't
    // tell them apart by the text.
    for (const ICalibrationConstantsPhysicalPtr& wrong :
         {ICalibrationConstantsPhysicalPtr(boost::make_shared<testing::ViewlessPhysical>()),
          ICalibrationConstantsPhysicalPtr()}) {
        EXPECT_EQ(qorv::test::tracedErrorText<std::invalid_argument>(
                      [&] { policy.UpdatePhysicalConstants(wrong); }),
                  "qorv::calibration::Transformation::RILinear::UpdatePhysicalConstants(const "
                  "ICalibrationConstantsPhysicalPtr funConsts):\n" +
                      std::string(13, '\t') +
                      "funConsts is not of type ICalibrationConstantsPhysicalLinearPtr.");
    }
    // Still 2 + 2 * 8: neither failed update has overwritten the earlier constants.
    EXPECT_EQ(18.0, policy.DIndexToRaw(8.0, 0.0));
}

TEST(IndexCheck, ClampsIndicesGoingInAndComingOut) {
    IndexCheck<RILinear, FTMSIndexChecker> policy;
    // A0 = 100, A1 = -1 and 10 points, so raw = 100 - index and the valid indices run from 0 to 9.
    // The falling slope means that a raw value that is too high maps to an index that is too low.
    policy.UpdatePhysicalConstants(boost::make_shared<testing::PlainPhysicalFTMS>(100.0, -1.0, 10));
    EXPECT_EQ(100.0, policy.DIndexToRaw(-3.0, 0.0));
    EXPECT_EQ(91.0, policy.DIndexToRaw(10.0, 0.0));  // at the size: the last index
    EXPECT_EQ(91.0, policy.DIndexToRaw(25.5, 0.0));
    EXPECT_EQ(95.5, policy.DIndexToRaw(4.5, 0.0));
    EXPECT_EQ(0.0, policy.RawToDIndex(150.0, 0.0));
    EXPECT_EQ(9.0, policy.RawToDIndex(-50.0, 0.0));
    EXPECT_EQ(4.5, policy.RawToDIndex(95.5, 0.0));
    // NaN must pass through instead of turning into a valid-looking index at either end.
    EXPECT_TRUE(std::isnan(policy.RawToDIndex(std::numeric_limits<double>::quiet_NaN(), 0.0)));
}

TEST(FTMSIndexChecker, RequiresFTMSPhysicalConstants) {
    IndexCheck<RILinear, FTMSIndexChecker> policy;
    // These constants satisfy RILinear, so the error comes from the checker, which needs the FTMS
    // view to learn the number of points.
    EXPECT_EQ(qorv::test::tracedErrorText<std::logic_error>(
                  [&] { policy.UpdatePhysicalConstants(testing::plainPhysical(3.0, 2.0)); }),
              "qorv::calibration::Transformation::FTMSIndexChecker::UpdatePhysicalConstants("
              "ICalibrationConstantsPhysicalPtr physConsts): This function can only be used with "
              "ICalibrationConstantsPhysicalFTMSPtr objects.");
    // A0 and A1 were taken over before the bound check failed; the bound stayed open.
    EXPECT_EQ(3.0 + 2.0 * 1e6, policy.DIndexToRaw(1e6, 0.0));
}

TEST(ConstantsSettingAdjustForFTMS, PhysicalConstantsTakeTheFunctionalModes) {
    const auto functional =
        boost::make_shared<testing::PlainFunctional>(testing::Coefficients{}, 3);
    functional->SetCalibMode(5);
    functional->SetFtmsRawMode(1);
    const auto physical = boost::make_shared<testing::PlainPhysicalFTMS>(0.0, 1.0, 10);
    const ConstantsSettingAdjustForFTMS policy;
    // A null physical pointer must be tolerated without an exception.
    policy.OnConstantsSet(functional, ICalibrationConstantsPhysicalPtr());
    policy.OnConstantsSet(functional, physical);
    EXPECT_EQ(5, physical->GetCalibMode());
    EXPECT_EQ(1, physical->GetFtmsRawMode());
    // Constants without their FTMS views are left alone.
    policy.OnConstantsSet(boost::make_shared<testing::ViewlessFunctional>(), physical);
    // The value 5 comes from the previous call. Functional constants without the view must not
    // reset it.
    EXPECT_EQ(5, physical->GetCalibMode());
}

}  // namespace
}  // namespace qorv::calibration::Transformation
