/*
 * Checks that a TofTransformatorInfo built from a calibration reports the time delay, time base
 * and c0 held in its physical and functional constants. Both TOF families are read directly, and
 * one also through a Qpx calibration built around it. Calibrations that lack suitable constants
 * are refused in the constructor, and the exact error texts are compared.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "ErrorKinds.hpp"
#include "ModelFixtures.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/Utilities/TofTransformatorInfo.hpp"
#include "qorv/test/ErrorText.hpp"

namespace qorv::calibration::testing {
namespace {

// The error text of building the info, which must be a traced std::runtime_error.
std::string refusalOf(const ICalibrationTransformatorPtr& transformator) {
    // Building the object is enough to trigger the refusal; no getter has to be called.
    return qorv::test::errorText<std::runtime_error>(
        [&] { TofTransformatorInfo info(transformator); },
        [](const std::runtime_error& error) { EXPECT_TRUE(isTraced(error)); });
}

TEST(TofTransformatorInfo, ReadsTimeDelayTimeBaseAndC0OfTofAndTof2Calibrations) {
    const Transformation::CalibrationTransformatorFactory factory;
    const auto tof1 = makeTofQuadratic();
    const auto tof2 = factory.createTransformatorTof2(
        Constants::createConstantsFunctionalTof2(1.4e4, 0.3, 2e-3, 1e-9, 0.01),
        Constants::createConstantsPhysicalTof(1.8e4, 50.0));
    // Built on tof1, so the info must report the values of tof1 rather than the two numbers given
    // here.
    const auto qpx = makeQpx(tof1, {0.01, 2e-6});

    const TofTransformatorInfo ofTof1(tof1);
    EXPECT_EQ(ofTof1.timeDelay(), 2.0e4);
    EXPECT_EQ(ofTof1.timeBase(), 100.0);
    EXPECT_EQ(ofTof1.c0(), 1.5e4);
    // Pointer equality: the info hands back the very object it was given, not a clone.
    EXPECT_EQ(ofTof1.transformator(), tof1);

    const TofTransformatorInfo ofTof2(tof2);
    EXPECT_EQ(ofTof2.timeDelay(), 1.8e4);
    EXPECT_EQ(ofTof2.timeBase(), 50.0);
    EXPECT_EQ(ofTof2.c0(), 1.4e4);

    const TofTransformatorInfo throughQpx(qpx);
    EXPECT_EQ(throughQpx.timeDelay(), 2.0e4);
    EXPECT_EQ(throughQpx.c0(), 1.5e4);
}

TEST(TofTransformatorInfo, RefusesAnEmptyPointerAndCalibrationsOfOtherFamilies) {
    const Transformation::CalibrationTransformatorFactory factory;
    EXPECT_EQ(refusalOf({}), "No m/z trafo available.");
    EXPECT_EQ(refusalOf(factory.createTransformatorTrap(100.0, 2.0)),
              "No TOF physical constants available.");
    // Time-of-flight physical constants under linear functional constants.
    const auto linear = factory.createTransformatorLinear(1.0, 2.0);
    // With these constants the calibration passes the check that refused the trap one, so the
    // error comes from the functional constants.
    linear->SetPhysicalConstants(Constants::createConstantsPhysicalTof(1.0, 2.0));
    EXPECT_EQ(refusalOf(linear), "Expected TOF1 or TOF2 functional constants.");
}

}  // namespace
}  // namespace qorv::calibration::testing
