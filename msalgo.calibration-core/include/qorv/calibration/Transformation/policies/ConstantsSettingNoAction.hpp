#pragma once

#include "qorv/calibration/Fwd.hpp"

namespace qorv::calibration::Transformation {

// Constants-setting policy of the models whose two kinds of constants are independent.
struct ConstantsSettingNoAction {
    void OnConstantsSet(const ICalibrationConstantsFunctionalPtr&,
                        const ICalibrationConstantsPhysicalPtr&) const {}
};

}  // namespace qorv::calibration::Transformation
