#pragma once

#include "qorv/calibration/ICloneable.hpp"

namespace qorv::calibration {

// The mass shift c4 of functional constants that carry one (TOF2).
class ICalibrationConstantsFunctionalComputationShift : public virtual ICloneable {
  public:
    virtual double GetC4() const = 0;
    virtual void SetC4(const double& c4) = 0;
};

}  // namespace qorv::calibration
