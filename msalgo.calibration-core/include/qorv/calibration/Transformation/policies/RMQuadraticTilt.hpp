#pragma once

#include "qorv/calibration/Fwd.hpp"

namespace qorv::calibration::Transformation {

// The x at which p(x) = c2 x^2 + c1 x + c0, made strictly increasing on the whole axis, equals
// raw: on the rising side of the vertex p itself, on the other side p reflected through the
// vertex. Roots are taken in cancellation-free forms. c2 == 0 exactly: x = -(c0 - raw) / c1 for
// c1 > 0; std::runtime_error "Case b*x + c with negative slope." for c1 < 0 and "Polynomial is
// constant." otherwise (located, traced).
double solveFlippedContinuedQuadraticEquation(double c0, double c1, double c2, double raw);
double solveFlippedContinuedQuadraticEquationDegenerate(double c1, double d);

// Raw-mass policy of the FTMS quadratic model in x (the reciprocal mass under RMReciprocal):
// raw = (x C1 + C0) + x x C2, inverted on its rising branch continued beyond the vertex, so
// every raw value has exactly one x.
class RMQuadraticTilt {
  public:
    // Raises std::invalid_argument (located, traced) for constants without the quadratic view;
    // the coefficients then keep their values.
    void UpdateFunctionalConstants(ICalibrationConstantsFunctionalPtr functional);

    double MassToRaw(double x) const { return (x * c1_ + c0_) + x * x * c2_; }
    double RawToMass(double raw) const {
        return solveFlippedContinuedQuadraticEquation(c0_, c1_, c2_, raw);
    }

  private:
    double c0_ = 0.0;
    double c1_ = 0.0;
    double c2_ = 0.0;
};

}  // namespace qorv::calibration::Transformation
