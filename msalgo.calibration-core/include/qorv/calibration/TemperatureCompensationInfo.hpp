#pragma once

#include <vector>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"

namespace qorv::calibration {

// The temperature data of a time-of-flight calibration's temperature-compensated constants: the
// temperatures they hold, one correction factor per temperature, and the compensation mode (1 to
// 3; 0 for none). Passed on unchecked.
struct TemperatureCompensationInfo {
    std::vector<double> temperatures;
    std::vector<double> correctionFactors;
    int mode = 0;
};

// A new calibration whose functional constants are the temperature-compensated kind built from
// the same coefficients and `info`; `transformator` is not changed. Plain TOF1 and TOF2
// calibrations are rebuilt by the factory (index offset 0, no measurement-mode information); a
// QPX decorator over a TOF1 calibration is cloned and keeps its polynomial, flag, search width,
// index offset and measurement-mode information. std::runtime_error (located, traced):
// "Already contains temp-comp info.", "TOF2+QPX not supported.", "Non-supported strategy." (any
// other model, and decorators other than QPX); an empty pointer or a calibration without
// functional constants is std::invalid_argument.
ICalibrationTransformatorPtr addTemperatureCompensationInfo(
    const ICalibrationTransformatorConstPtr& transformator,
    const TemperatureCompensationInfo& info);

// The record of the calibration's temperature-compensated constants; the empty record for other
// constants or mode 0. A stored mode other than 0 to 3 raises the compensation-mode error.
TemperatureCompensationInfo getTemperatureCompensationInfo(
    const ICalibrationTransformator& transformator);

// Sets the measured temperatures into the calibration's functional constants (mode 2) and
// replaces `transformator` by its compensation to them (Compensate of a compensator whose
// reference is the calibration itself). std::invalid_argument (located, traced) "reference
// transformator lacks temperature-compensation functional constants" when the constants are not
// temperature-compensated: nothing is changed then. The object must not be in use elsewhere.
void performTemperatureCompensation(ICalibrationTransformatorPtr& transformator,
                                    const std::vector<double>& temperatures);

}  // namespace qorv::calibration
