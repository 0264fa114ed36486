#pragma once

#include "qorv/calibration/Fwd.hpp"

namespace qorv::calibration::Transformation {

// Raw-index policy raw = (index + offset) * A1 + A0, A0 and A1 from the physical constants'
// linear view (A0 = 0, A1 = 1 until constants are set).
class RILinear {
  public:
    // Raises std::invalid_argument (located, traced) for constants without the linear view
    // (also for an empty pointer); A0 and A1 then keep their values.
    void UpdatePhysicalConstants(ICalibrationConstantsPhysicalPtr physical);

    double DIndexToRaw(double dIndex, double indexOffset) const {
        return (dIndex + indexOffset) * a1_ + a0_;
    }
    double RawToDIndex(double raw, double indexOffset) const {
        return (raw - a0_) / a1_ - indexOffset;
    }

    double GetA0() const { return a0_; }
    double GetA1() const { return a1_; }

  private:
    double a0_ = 0.0;
    double a1_ = 1.0;
};

}  // namespace qorv::calibration::Transformation
