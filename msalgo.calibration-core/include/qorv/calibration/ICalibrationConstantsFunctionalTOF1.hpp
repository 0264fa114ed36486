#pragma once

#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalComputationQuadratic.hpp"

namespace qorv::calibration {

// Time-of-flight functional constants c0, c1, c2 as stored. GetC1/SetC1 here are the stored c1;
// the computation view's GetC1/SetC1 (reached through an
// ICalibrationConstantsFunctionalComputationLinear pointer) are a1 = 1e12 / c1.
class ICalibrationConstantsFunctionalTOF1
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
