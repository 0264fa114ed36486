#pragma once

#include "qorv/calibration/Fwd.hpp"

namespace qorv::calibration::Transformation {

// Constants-setting policy of the FTMS models: the calibration's own physical constants take
// over the functional constants' ftms raw mode and calib mode (their icr mode), so A0 and A1
// always follow the functional constants. Nothing happens until both kinds are stored, or when
// either lacks its FTMS view.
struct ConstantsSettingAdjustForFTMS {
    void OnConstantsSet(const ICalibrationConstantsFunctionalPtr& functional,
                        const ICalibrationConstantsPhysicalPtr& physical) const;
};

}  // namespace qorv::calibration::Transformation
