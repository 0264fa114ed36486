#pragma once

#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"

namespace qorv::calibration {

// What both FTMS functional constants classes share: the ftms raw mode.
class ICalibrationConstantsFunctionalFTMS : public virtual ICalibrationConstantsFunctional {
  public:
    virtual int GetFtmsRawMode() const = 0;
    virtual void SetFtmsRawMode(const int& ftmsRawMode) = 0;
    // Both classes answer false.
    virtual bool IsFtmsFlagSet() const = 0;
};

}  // namespace qorv::calibration
