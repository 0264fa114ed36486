#pragma once

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/Transformation/policies/SquareRoot.hpp"

namespace qorv::calibration::Transformation {

template <class S>
class RMCubic;

// Raw-mass policy of the cubic time-of-flight model t(s) = c0 + B s + c2 s^2 + c3 s^3 with
// s = ssqrt(x) and B = ssqrt(a1), from the cubic computation view (C0, a1 = C1, C2, C3).
// RawToMass takes the cancellation-free quadratic root as first estimate and refines it by two
// Newton steps with one fixed slope: constant cost, an approximation whose accuracy depends on
// the constants. No real quadratic root raises the plain std::logic_error of
// kComplexSolutionText.
template <>
class RMCubic<SquareRoot> {
  public:
    // Raises std::invalid_argument (located, traced) for constants without the cubic view; the
    // coefficients then keep their values.
    void UpdateFunctionalConstants(ICalibrationConstantsFunctionalPtr functional);

    double MassToRaw(double x) const {
        const double s = signedSqrt(x);
        return ((c3_ * s + c2_) * s + b_) * s + c0_;
    }

    double RawToMass(double t) const;

  private:
    // Estimated times below this count as this in the scaling of the first estimate.
    static constexpr double kMinimumEstimatedTime = 20.0;

    double c0_ = 0.0;
    double c2_ = 0.0;
    double c3_ = 0.0;
    double signOfA1_ = 1.0;
    double b_ = 0.0;
    double discriminantBase_ = 0.0;
};

}  // namespace qorv::calibration::Transformation
