#pragma once

#include <type_traits>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/Transformation/policies/QuadraticRoot.hpp"
#include "qorv/calibration/Transformation/policies/SquareRoot.hpp"

namespace qorv::calibration::Transformation {

// Raw-mass policy of a quadratic model, from the quadratic computation view (C0, C1, C2):
//   SquareRoot:   raw = (C2 * m + ssqrt(C1 * m)) + C0, a quadratic in u = ssqrt(m);
//   NoSquareRoot: raw = (x * x) * C2 + x * C1 + C0.
// RawToMass inverts it by stableQuadraticRoot (and the signed square with SquareRoot); a value
// without a real root raises the plain std::logic_error of kComplexSolutionText.
template <class S>
class RMQuadratic {
    static_assert(std::is_same_v<S, SquareRoot> || std::is_same_v<S, NoSquareRoot>);

  public:
    // Raises std::invalid_argument (located, traced) for constants without the quadratic view;
    // the coefficients then keep their values.
    void UpdateFunctionalConstants(ICalibrationConstantsFunctionalPtr functional);

    double MassToRaw(double mass) const {
        if constexpr (std::is_same_v<S, SquareRoot>) {
            return (c2_ * mass + signedSqrt(c1_ * mass)) + c0_;
        } else {
            return (mass * mass) * c2_ + mass * c1_ + c0_;
        }
    }

    double RawToMass(double raw) const {
        const double root = stableQuadraticRoot(raw, c0_, c2_, signOfC1_, b_, discriminantBase_);
        if constexpr (std::is_same_v<S, SquareRoot>) {
            return signedSquare(root);
        } else {
            return root;
        }
    }

    double GetC0() const { return c0_; }
    double GetC1() const { return c1_; }
    double GetC2() const { return c2_; }
    // Kept with the coefficients; no conversion uses it.
    double GetQuadraticFactor() const { return quadraticFactor_; }

  private:
    double c0_ = 0.0;
    double c1_ = 0.0;
    double c2_ = 0.0;
    double quadraticFactor_ = 0.0;
    double signOfC1_ = 1.0;
    // First-order coefficient in the policy's variable: ssqrt(C1) or C1.
    double b_ = 0.0;
    // What the root takes as b * b without the sign: C1 or C1 * C1.
    double discriminantBase_ = 0.0;
};

extern template class RMQuadratic<SquareRoot>;
extern template class RMQuadratic<NoSquareRoot>;

}  // namespace qorv::calibration::Transformation
