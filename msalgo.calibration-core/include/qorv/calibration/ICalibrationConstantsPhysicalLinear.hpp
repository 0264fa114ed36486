#pragma once

#include "qorv/calibration/ICalibrationConstantsPhysical.hpp"

namespace qorv::calibration {

// The coefficients of raw = (index + index offset) * A1 + A0; every physical constants class
// offers them (the FTMS class raises std::invalid_argument for an unknown icr mode).
class ICalibrationConstantsPhysicalLinear : public virtual ICalibrationConstantsPhysical {
  public:
    virtual double GetA0() const = 0;
    virtual double GetA1() const = 0;
};

}  // namespace qorv::calibration
