/*
 * Checks a linear calibration model that works in two stages: the physical constants turn an index
 * plus the index offset into a raw value, and the functional constants turn the raw value into a
 * mass. The first test follows one point through both stages and back. The others cover what
 * equality takes into account, then the text and binary forms, including a refused write. Expected
 * values are compared exactly.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "ErrorKinds.hpp"
#include "ModelFixtures.hpp"
#include "PlainCalibrationConstants.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalLinear.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalLinear.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorLinear.hpp"
#include "qorv/calibration/Transformation/MeasurementModeInfo.hpp"

namespace qorv::calibration::testing {
namespace {

using Transformation::CalibrationTransformatorLinear;

// With the defaults a0 = 0 and a1 = 1 the raw value equals the index, so a test can look at the
// functional constants alone.
boost::shared_ptr<CalibrationTransformatorLinear> linear(double c0, double c1, double a0 = 0.0,
                                                         double a1 = 1.0) {
    return boost::make_shared<CalibrationTransformatorLinear>(
        boost::make_shared<Constants::CalibrationConstantsFunctionalLinear>(c0, c1),
        boost::make_shared<PlainPhysical>(a0, a1));
}

TEST(LinearTransformator, IndexRawAndMassAreLinear) {
    const auto model = linear(100.0, 2.0, 10.0, 0.5);
    model->SetIndexOffset(4.0);
    // The offset is added before the physical line is applied: 10 + 0.5 * (6 + 4) = 15. The
    // functional line then gives 100 + 2 * 15 = 130.
    EXPECT_EQ(model->IndexToRaw(6), 15.0);
    EXPECT_EQ(model->IndexToMass(6), 130.0);
    EXPECT_EQ(model->RawToMass(15.0), 130.0);
    EXPECT_EQ(model->MassToRaw(130.0), 15.0);
    EXPECT_EQ(model->MassToDIndex(130.0), 6.0);
    EXPECT_EQ(model->MassToIndex(130.0), 6);
    model->AssimilateIndexOffset();
    EXPECT_EQ(model->GetIndexOffset(), 0.0);
    // The offset's share, 0.5 * 4 = 2, must live on elsewhere in the model once the offset reads
    // 0, or this mass would fall to 126.
    EXPECT_EQ(model->IndexToMass(6), 130.0);

    const auto identity = linear(0.0, 1.0);
    // Index conversion cuts towards zero. Rounding or flooring would turn -0.7 into -1 and -1.6
    // into -2.
    EXPECT_EQ(identity->MassToIndex(-0.7), 0);
    EXPECT_EQ(identity->MassToIndex(-1.6), -1);
    // The output starts with stale values to show that an empty input empties it rather than
    // leaving it alone.
    std::vector<double> out{1.0, 2.0};
    identity->DIndexToMass(std::vector<double>{}, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(identity->GetCalibrationType(), 4);
}

TEST(LinearTransformator, EqualityIgnoresOffsetAndModeInformation) {
    const auto a = linear(1.0, 2.0);
    const auto b = linear(1.0, 2.0);
    b->SetIndexOffset(3.0);
    b->SetMeasurementModeInfo(Transformation::createMeasurementModeInfo(2, 0, 0, 0));
    EXPECT_TRUE(a->IsEqual(b));
    EXPECT_FALSE(a->IsEqual(linear(1.0, 2.5)));
    EXPECT_EQ(a->GetBlobType(), 4098);
    EXPECT_EQ(b->GetBlobType(), 4098);
}

TEST(LinearTransformator, DataTextStandsMinusOneForThePhysicalConstants) {
    const auto model = boost::make_shared<CalibrationTransformatorLinear>(
        boost::make_shared<Constants::CalibrationConstantsFunctionalLinear>(1.5, 0.25),
        boost::make_shared<Constants::CalibrationConstantsPhysicalLinear>());
    std::string functional;
    dynamic_cast<const ICalibrationSerializationConstants&>(*model->GetFunctionalConstants())
        .Serialize(functional);
    // The functional part comes from the constants' own serializer, so this test fixes the layout
    // around the numbers and not their format.
    const std::string once = "V3.0CLinearCalibrationConstants " + functional + "-1 ";
    std::string text;
    model->SerializeDataToString(text);
    // The whole block is written twice, and one more space follows the second copy.
    EXPECT_EQ(text, once + once + " ");
    EXPECT_EQ(text.substr(text.size() - 4), "-1  ");
}

TEST(LinearTransformator, TextFormAndLegacyBlock) {
    const auto model = boost::make_shared<CalibrationTransformatorLinear>(
        boost::make_shared<Constants::CalibrationConstantsFunctionalLinear>(1.5, 0.25),
        boost::make_shared<Constants::CalibrationConstantsPhysicalLinear>());
    EXPECT_EQ(model->ToString(),
              "CalibrationTransformatorLinear[ V3.0CLinearCalibrationConstants\n" +
                  model->GetFunctionalConstants()->ToString() +
                  model->GetPhysicalConstants()->ToString() + "\tIndex offset[0] \n\t]\n");
    // Serializing appends: the byte already present plus two eight-byte doubles makes 17, with c0
    // at position 1 and c1 at position 9.
    std::vector<unsigned char> blob{9};
    model->SerializeToBlob(blob);
    // An assertion that ends the test here keeps the reads below from running past a short buffer.
    ASSERT_EQ(blob.size(), 17u);
    EXPECT_EQ(doubleAt(blob, 1), 1.5);
    EXPECT_EQ(doubleAt(blob, 9), 0.25);

    // Travine constants offer the linear view the conversions need, not the linear block.
    model->SetFunctionalConstants(Constants::createConstantsFunctionalTrap(1.0, 2.0, 0.0));
    std::vector<unsigned char> none;
    try {
        model->SerializeToBlob(none);
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "qorv::calibration::DLMConversionUtil::MapDLM2JQF(LINEARCalibrationBlock& "
                     "constantsJQF, ICalibrationTransformatorConstPtr transformer): "
                     "transformer.GetFunctionalConstants() is not a linear transformator");
        EXPECT_TRUE(isTraced(error));
    }
    // A refused conversion must leave the caller's buffer as it was, with no partial block.
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace qorv::calibration::testing
