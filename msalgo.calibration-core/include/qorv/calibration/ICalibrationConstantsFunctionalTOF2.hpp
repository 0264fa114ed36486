#pragma once

#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalComputationCubic.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalComputationShift.hpp"

namespace qorv::calibration {

// TOF2 functional constants c0..c3 as stored (c4 through the Shift view). GetC1/SetC1 here are
// the stored c1; the computation view's GetC1/SetC1 are a1 = 1e12 / c1.
class ICalibrationConstantsFunctionalTOF2
    : public virtual ICalibrationConstantsFunctional,
      public virtual ICalibrationConstantsFunctionalComputationShift,
      public virtual ICalibrationConstantsFunctionalComputationCubic {
  public:
    double GetC0() const override = 0;
    void SetC0(const double& c0) override = 0;
    virtual double GetC1() const = 0;
    virtual void SetC1(const double& c1) = 0;
    double GetC2() const override = 0;
    void SetC2(const double& c2) override = 0;
    double GetC3() const override = 0;
    void SetC3(const double& c3) override = 0;
};

}  // namespace qorv::calibration
