#pragma once

#include "qorv/calibration/ICalibrationConstantsPhysical.hpp"

namespace qorv::calibration {

// Time-of-flight physical constants: time = index * time base + time delay.
class ICalibrationConstantsPhysicalTOF : public virtual ICalibrationConstantsPhysical {
  public:
    virtual double GetTimeDelay() const = 0;
    virtual void SetTimeDelay(const double& timeDelay) = 0;
    virtual double GetTimeBase() const = 0;
    virtual void SetTimeBase(const double& timeBase) = 0;
};

}  // namespace qorv::calibration
