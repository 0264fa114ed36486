#pragma once

#include <utility>

#include "qorv/calibration/Fwd.hpp"

namespace qorv::calibration::Transformation {

// Raw-mass adaptor for models in the reciprocal mass (FTMS): the inner policy converts x = 1 / m
// and its results come back as 1 / x. Nothing is checked: a mass of 0 gives x = inf by IEEE
// arithmetic.
template <class P>
class RMReciprocal {
  public:
    void UpdateFunctionalConstants(ICalibrationConstantsFunctionalPtr functional) {
        inner_.UpdateFunctionalConstants(std::move(functional));
    }

    double MassToRaw(double mass) const { return inner_.MassToRaw(1.0 / mass); }
    double RawToMass(double raw) const { return 1.0 / inner_.RawToMass(raw); }

    const P& inner() const { return inner_; }

  private:
    P inner_;
};

}  // namespace qorv::calibration::Transformation
