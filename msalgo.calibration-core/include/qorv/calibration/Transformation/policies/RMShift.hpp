#pragma once

#include <utility>

#include "qorv/calibration/Fwd.hpp"

namespace qorv::calibration::Transformation {

// The shift c4 of the shift view; raises std::invalid_argument (located, traced) for constants
// without it.
double readMassShift(const ICalibrationConstantsFunctionalPtr& functional);

// Raw-mass adaptor for models of the shifted mass m + shift (TOF2: shift = c4): the inner
// policy converts m + shift, and its masses come back less the shift.
template <class P>
class RMShift {
  public:
    // Reads the shift first, then lets the inner policy read its coefficients; a failure of the
    // inner policy leaves the new shift stored.
    void UpdateFunctionalConstants(ICalibrationConstantsFunctionalPtr functional) {
        shift_ = readMassShift(functional);
        inner_.UpdateFunctionalConstants(std::move(functional));
    }

    double MassToRaw(double mass) const { return inner_.MassToRaw(mass + shift_); }
    double RawToMass(double raw) const { return inner_.RawToMass(raw) - shift_; }

    double GetShift() const { return shift_; }
    const P& inner() const { return inner_; }

  private:
    double shift_ = 0.0;
    P inner_;
};

}  // namespace qorv::calibration::Transformation
