#pragma once

#include "qorv/calibration/ICalibrationConstantsFunctionalFTMS.hpp"

namespace qorv::calibration {

// FTMS functional constants of calib modes 0 and 4.
class ICalibrationConstantsFunctionalFTMS04 : public virtual ICalibrationConstantsFunctionalFTMS {
  public:
    virtual double GetBeta() const = 0;
    virtual void SetBeta(const double& beta) = 0;
    virtual double GetFreqHigh() const = 0;
    virtual void SetFreqHigh(const double& freqHigh) = 0;
};

}  // namespace qorv::calibration
