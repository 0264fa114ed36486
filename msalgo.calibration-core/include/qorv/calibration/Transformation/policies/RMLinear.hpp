#pragma once

#include <type_traits>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/Transformation/policies/SquareRoot.hpp"

namespace qorv::calibration::Transformation {

// Raw-mass policy raw = C1 * m + C0 (NoSquareRoot) or raw = ssqrt(m * C1) + C0 (SquareRoot,
// point-symmetric about mass 0, raw C0). C0 and C1 come from the linear computation view.
template <class S>
class RMLinear {
    static_assert(std::is_same_v<S, SquareRoot> || std::is_same_v<S, NoSquareRoot>);

  public:
    // Raises std::invalid_argument (located, traced) for constants without the linear view;
    // the coefficients then keep their values.
    void UpdateFunctionalConstants(ICalibrationConstantsFunctionalPtr functional);

    double MassToRaw(double mass) const {
        if constexpr (std::is_same_v<S, SquareRoot>) {
            return signedSqrt(mass * c1_) + c0_;
        } else {
            return mass * c1_ + c0_;
        }
    }

    double RawToMass(double raw) const {
        if constexpr (std::is_same_v<S, SquareRoot>) {
            return signedSquare(raw - c0_) / c1_;
        } else {
            return (raw - c0_) / c1_;
        }
    }

    double GetC0() const { return c0_; }
    double GetC1() const { return c1_; }

  private:
    double c0_ = 0.0;
    double c1_ = 0.0;
};

extern template class RMLinear<SquareRoot>;
extern template class RMLinear<NoSquareRoot>;

}  // namespace qorv::calibration::Transformation
