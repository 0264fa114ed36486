#pragma once

#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalComputationQuadratic.hpp"

namespace qorv::calibration {

// Functional constants of the Travine (ion-trap) model: mass = c0 + c1 * raw + c2 * raw^2.
// Here the computation view's c1 is the stored c1.
class ICalibrationConstantsFunctionalTravine
    : public virtual ICalibrationConstantsFunctional,
      public virtual ICalibrationConstantsFunctionalComputationQuadratic {
  public:
    double GetC0() const override = 0;
    void SetC0(const double& c0) override = 0;
    virtual double GetC1() const = 0;
    virtual void SetC1(const double& c1) = 0;
    double GetC2() const override = 0;
    void SetC2(const double& c2) override = 0;
};

}  // namespace qorv::calibration
