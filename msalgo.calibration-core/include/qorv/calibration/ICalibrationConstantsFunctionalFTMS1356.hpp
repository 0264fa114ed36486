/*
 * Joins the FTMS raw mode interface with the quadratic computation view, so one object can be used
 * through either base pointer.
 */
#pragma once

#include "qorv/calibration/ICalibrationConstantsFunctionalComputationQuadratic.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalFTMS.hpp"

namespace qorv::calibration {

// FTMS functional constants of calib modes 1, 3, 5 and 6.
class ICalibrationConstantsFunctionalFTMS1356
    : public virtual ICalibrationConstantsFunctionalFTMS,
      public virtual ICalibrationConstantsFunctionalComputationQuadratic {
  public:
    virtual double GetAlpha() const = 0;
    virtual void SetAlpha(const double& alpha) = 0;
    virtual double GetBeta() const = 0;
    virtual void SetBeta(const double& beta) = 0;
    virtual double GetFreqHigh() const = 0;
    virtual void SetFreqHigh(const double& freqHigh) = 0;
    // Sets what IsQuadraticFlagSet reports; the inherited computation view only reads the flag, so
    // changing it needs a pointer to this interface.
    virtual void SetQuadraticFlag(bool quadraticFlag) = 0;
};

}  // namespace qorv::calibration
