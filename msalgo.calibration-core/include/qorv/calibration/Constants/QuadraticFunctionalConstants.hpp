#pragma once

#include "qorv/calibration/ICalibrationConstantsFunctionalComputationQuadratic.hpp"

namespace qorv::calibration::Constants {

// Storage of c0, c1, c2 and the quadratic flag behind the quadratic computation view, shared as a
// virtual base by the Travine and FTMS1356 constants. Abstract: the owning class implements Clone.
class QuadraticFunctionalConstants
    : public virtual ICalibrationConstantsFunctionalComputationQuadratic {
  public:
    QuadraticFunctionalConstants() = default;
    QuadraticFunctionalConstants(double c0, double c1, double c2) : c0_(c0), c1_(c1), c2_(c2) {}

    double GetC0() const override { return c0_; }
    void SetC0(const double& c0) override { c0_ = c0; }
    double GetComputationC1() const override { return c1_; }
    void SetComputationC1(const double& c1) override { c1_ = c1; }
    double GetC2() const override { return c2_; }
    void SetC2(const double& c2) override { c2_ = c2; }
    bool IsQuadraticFlagSet() const override { return quadraticFlag_; }
    // The view's C1, squared.
    double GetQuadraticFactor() const override {
        const double c1 = GetComputationC1();
        return c1 * c1;
    }

    void SetQuadraticFlag(const bool& quadraticFlag) { quadraticFlag_ = quadraticFlag; }

  private:
    double c0_ = 0.0;
    double c1_ = 1.0;
    double c2_ = 0.0;
    bool quadraticFlag_ = true;
};

}  // namespace qorv::calibration::Constants
