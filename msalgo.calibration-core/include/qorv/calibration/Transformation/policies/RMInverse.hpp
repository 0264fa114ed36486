#pragma once

#include <utility>

#include "qorv/calibration/Fwd.hpp"

namespace qorv::calibration::Transformation {

// Raw-mass adaptor for models whose polynomial gives the mass of a raw value (Travine, linear):
// the inner policy's evaluation becomes RawToMass and its inversion MassToRaw.
template <class P>
class RMInverse {
  public:
    void UpdateFunctionalConstants(ICalibrationConstantsFunctionalPtr functional) {
        inner_.UpdateFunctionalConstants(std::move(functional));
    }

    double MassToRaw(double mass) const { return inner_.RawToMass(mass); }
    double RawToMass(double raw) const { return inner_.MassToRaw(raw); }

    const P& inner() const { return inner_; }

  private:
    P inner_;
};

}  // namespace qorv::calibration::Transformation
