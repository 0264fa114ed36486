// The text record and the legacy blocks of the time-of-flight models, alone and wrapped in
// bounds checkers, as their serialisation slots produce them.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "ExpectedBytes.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationTransformators.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorIndexBoundsChecker.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorRawBoundsChecker.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Cubic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOFQuadratic.hpp"
#include "qorv/calibration/Transformation/MeasurementModeInfo.hpp"

namespace qorv::calibration::test {
namespace {

using Transformation::CalibrationTransformatorIndexBoundsChecker;
using Transformation::CalibrationTransformatorRawBoundsChecker;

// The seven values all differ, so two fields written in the wrong order change the expected bytes.
constexpr double kTimeDelay = 3150.5;
constexpr double kTimeBase = 0.4;
constexpr double kC0 = 12.75;
constexpr double kC1 = 3.1e6;
constexpr double kC2 = 2.5e-4;
constexpr double kC3 = -1.5e-8;
constexpr double kC4 = 0.5;

// The QPX part of a record without a polynomial. The blanks at both ends belong to the text: after
// the bounds, which also end in a blank, two blanks follow each other.
const std::string kEmptyQPX =
    " V1.0CQPXData  Order 0 vCoeff V1.0VectorDouble 0  c2 0 c0 0 minMass 0 maxMass 0 bUse 0 "
    "endCQPXData ";
// Flag 0 and the full 32-bit int range mean that there are no index bounds. This string is built
// from kEmptyQPX, so it has to stay below it in the file.
const std::string kNoBoundsNoQPX = "0 -2147483648 2147483647 " + kEmptyQPX;

// Builds a new object per call, so comparing two calls compares separate calibrations with equal
// constants.
ICalibrationTransformatorPtr tofQuadratic() {
    return boost::make_shared<Transformation::CalibrationTransformatorTOFQuadratic>(
        Constants::createConstantsFunctionalTof1(kC0, kC1, kC2),
        Constants::createConstantsPhysicalTof(kTimeDelay, kTimeBase));
}

ICalibrationTransformatorPtr tof2Cubic() {
    return boost::make_shared<Transformation::CalibrationTransformatorTOF2Cubic>(
        Constants::createConstantsFunctionalTof2(kC0, kC1, kC2, kC3, kC4),
        Constants::createConstantsPhysicalTof(kTimeDelay, kTimeBase));
}

// The cast to a reference throws std::bad_cast when the calibration has no serialisation slots.
// The result refers into the object that the pointer owns; a temporary calibration therefore has
// to be used within the same expression, as the tests do.
const ICalibrationSerializationTransformators& slots(const ICalibrationTransformatorPtr& t) {
    return dynamic_cast<const ICalibrationSerializationTransformators&>(*t);
}

// Gives the complete record, header and data part. The text starts empty, so the result is the
// same whether the slot assigns or appends.
std::string recordOf(const ICalibrationTransformatorPtr& calibration) {
    std::string text;
    slots(calibration).SerializeToString(text);
    return text;
}

// Gives just the data part, the text that follows the QPX part in an unwrapped record.
std::string dataOf(const ICalibrationTransformatorPtr& calibration) {
    std::string text;
    slots(calibration).SerializeDataToString(text);
    return text;
}

TEST(ModelSerialization, RecordsOfTheTimeOfFlightModels) {
    // The expected data part comes from the same model, so this comparison checks the header and
    // the order of the parts.
    EXPECT_EQ(recordOf(tofQuadratic()),
              "V3.0CCalibrator 1 1 0 " + kNoBoundsNoQPX + dataOf(tofQuadratic()));
    // rfind with position 0 can match at the start only, which makes it a prefix check on the data
    // part.
    EXPECT_EQ(dataOf(tofQuadratic()).rfind("V3.0CTOFCalibrationConstants ", 0), 0u);
    EXPECT_EQ(recordOf(tof2Cubic()),
              "V3.0CCalibrator 12 1 0 " + kNoBoundsNoQPX + dataOf(tof2Cubic()));
    EXPECT_EQ(dataOf(tof2Cubic()).rfind("V1.0CTOF2CalibrationConstants ", 0), 0u);

    // The bounds are written as whole numbers after flag 1: 10.4 becomes 10 and 99.5 becomes 100.
    // The data part stays that of the wrapped model.
    const ICalibrationTransformatorPtr bounded =
        boost::make_shared<CalibrationTransformatorIndexBoundsChecker>(tofQuadratic(), 10.4, 99.5);
    EXPECT_EQ(recordOf(bounded),
              "V3.0CCalibrator 1 1 0 1 10 100 " + kEmptyQPX + dataOf(tofQuadratic()));
    // A raw bounds checker writes no index bounds, and its data part is the whole record of the
    // wrapped model. The header with type 12 therefore appears twice, unlike with the index bounds
    // checker.
    const ICalibrationTransformatorPtr raw =
        boost::make_shared<CalibrationTransformatorRawBoundsChecker>(tof2Cubic(), 0.0, 1e9);
    EXPECT_EQ(recordOf(raw), "V3.0CCalibrator 12 1 0 " + kNoBoundsNoQPX + recordOf(tof2Cubic()));
}

TEST(ModelSerialization, BlocksOfTheTimeOfFlightModels) {
    // The byte already in the blob has to survive, which shows that the slot appends instead of
    // replacing.
    std::vector<unsigned char> blob = {0x7F};
    slots(tofQuadratic()).SerializeToBlob(blob);
    EXPECT_EQ(
        blob,
        static_cast<std::vector<unsigned char>>(
            ExpectedBytes().u8(0x7F).f64(kTimeDelay).f64(kTimeBase).f64(kC0).f64(kC1).f64(kC2)));
    EXPECT_EQ(slots(tofQuadratic()).GetBlobType(), 1);

    const ICalibrationTransformatorPtr withMode = tof2Cubic();
    // The acquisition mode alone is not zero. It is the first argument here but the second of the
    // four mode bytes in the block, after the polarity.
    withMode->SetMeasurementModeInfo(Transformation::createMeasurementModeInfo(2, 0, 0, 0));
    const ICalibrationTransformatorPtr checked =
        boost::make_shared<CalibrationTransformatorIndexBoundsChecker>(withMode, 0.0, 100.0);
    // Since the slot appends, the bytes of the quadratic model would otherwise stay in front of
    // this block.
    blob.clear();
    slots(checked).SerializeToBlob(blob);
    // Seven doubles and four mode bytes make 60 bytes, and the checker adds none of its own for
    // its bounds.
    EXPECT_EQ(blob, static_cast<std::vector<unsigned char>>(ExpectedBytes()
                                                                .f64(kTimeDelay)
                                                                .f64(kTimeBase)
                                                                .f64(kC0)
                                                                .f64(kC1)
                                                                .f64(kC2)
                                                                .f64(kC3)
                                                                .f64(kC4)
                                                                .u8(0)
                                                                .u8(2)
                                                                .u8(0)
                                                                .u8(0)))
        << "the checker writes the block of what it wraps";
    EXPECT_EQ(slots(checked).GetBlobType(), 11);
}

}  // namespace
}  // namespace qorv::calibration::test
