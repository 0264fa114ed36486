#pragma once

#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"

namespace qorv::calibration {

// Functional constants of the linear model: c0 and c1.
class ICalibrationConstantsFunctionalLinear : public virtual ICalibrationConstantsFunctional {
  public:
    virtual double GetC0() const = 0;
    virtual void SetC0(const double& c0) = 0;
    virtual double GetC1() const = 0;
    virtual void SetC1(const double& c1) = 0;
};

}  // namespace qorv::calibration
