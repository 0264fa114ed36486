#pragma once

#include "qorv/calibration/ICalibrationConstantsFunctionalComputationLinear.hpp"

namespace qorv::calibration::Constants {

// Storage of c0 and c1 behind the linear computation view, shared as a virtual base by the
// linear and FTMS04 constants. Abstract: the owning class implements Clone.
class LinearFunctionalConstants : public virtual ICalibrationConstantsFunctionalComputationLinear {
  public:
    LinearFunctionalConstants() = default;
    LinearFunctionalConstants(double c0, double c1) : c0_(c0), c1_(c1) {}

    double GetC0() const override { return c0_; }
    void SetC0(const double& c0) override { c0_ = c0; }
    double GetComputationC1() const override { return c1_; }
    void SetComputationC1(const double& c1) override { c1_ = c1; }

  private:
    double c0_ = 0.0;
    double c1_ = 1.0;
};

}  // namespace qorv::calibration::Constants
