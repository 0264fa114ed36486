#pragma once

#include "qorv/calibration/ICalibrationConstantsFunctionalComputationQuadratic.hpp"

namespace qorv::calibration {

// Adds c3 to the quadratic computation view.
class ICalibrationConstantsFunctionalComputationCubic
    : public virtual ICalibrationConstantsFunctionalComputationQuadratic {
  public:
    virtual double GetC3() const = 0;
    virtual void SetC3(const double& c3) = 0;
};

}  // namespace qorv::calibration
