/*
 * Builds mode records through the factory function and the concrete class, reads the fields back,
 * changes a clone, and unsets one field at a time to see when IsValid turns false.
 */
#include "qorv/calibration/Transformation/MeasurementModeInfo.hpp"

#include <gtest/gtest.h>

#include "qorv/calibration/Clone.hpp"

namespace qorv::calibration {
namespace {

TEST(MeasurementModeInfo, FieldsValidityAndClones) {
    // The acquisition mode is the first argument and the polarity the second; four different
    // values make a swap visible.
    const IMeasurementModeInfoPtr info = Transformation::createMeasurementModeInfo(2, 1, 3, 4);
    EXPECT_EQ(1, info->GetPolarity());
    EXPECT_EQ(2, info->GetAcquisitionMode());
    EXPECT_EQ(3, info->GetScanMode());
    EXPECT_EQ(4, info->GetMSMSLevel());
    EXPECT_TRUE(info->IsValid());

    const IMeasurementModeInfoPtr copy = clone(info);
    EXPECT_EQ(info->ToString(), copy->ToString());
    copy->SetPolarity(0);
    // 255 marks a field as not set, so the copy turns invalid while its source keeps its own
    // values.
    copy->SetMSMSLevel(255);
    EXPECT_EQ(1, info->GetPolarity());
    EXPECT_FALSE(copy->IsValid());
    EXPECT_TRUE(info->IsValid());

    // Every field alone makes the record invalid when not set; other values stay valid.
    for (int field = 0; field < 4; ++field) {
        // A fresh record per pass keeps the field unset in the previous pass from hiding the
        // effect of this one.
        Transformation::MeasurementModeInfo partial(7, 7, 7, 7);
        EXPECT_TRUE(partial.IsValid());
        const std::uint8_t notSet = 255;
        switch (field) {
            case 0:
                partial.SetAcquisitionMode(notSet);
                break;
            case 1:
                partial.SetPolarity(notSet);
                break;
            case 2:
                partial.SetScanMode(notSet);
                break;
            default:
                partial.SetMSMSLevel(notSet);
                break;
        }
        EXPECT_FALSE(partial.IsValid()) << field;
    }
}

}  // namespace
}  // namespace qorv::calibration
