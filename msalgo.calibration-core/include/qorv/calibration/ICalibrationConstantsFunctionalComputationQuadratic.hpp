/*
 * Gives computation code one abstract view of the quadratic term; the TOF1, Travine and FTMS1356
 * interfaces inherit it virtually, so each object holds it once.
 */
#pragma once

#include "qorv/calibration/ICalibrationConstantsFunctionalComputationLinear.hpp"

namespace qorv::calibration {

// Adds c2 to the linear computation view.
class ICalibrationConstantsFunctionalComputationQuadratic
    : public virtual ICalibrationConstantsFunctionalComputationLinear {
  public:
    virtual double GetC2() const = 0;
    virtual void SetC2(const double& c2) = 0;
    virtual bool IsQuadraticFlagSet() const = 0;
    virtual double GetQuadraticFactor() const = 0;
};

}  // namespace qorv::calibration
