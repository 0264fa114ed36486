#pragma once

#include "qorv/calibration/Fwd.hpp"

namespace qorv::calibration {

// The time-of-flight constants of an m/z calibration that peak widths are derived from: time
// delay and time base of its physical constants and c0 of its TOF1 or TOF2 functional constants
// (decorators answer with those of the calibration they wrap).
class TofTransformatorInfo {
  public:
    // std::runtime_error "No m/z trafo available." for an empty pointer, "No TOF physical
    // constants available." or "Expected TOF1 or TOF2 functional constants." for a calibration
    // of another family.
    explicit TofTransformatorInfo(const ICalibrationTransformatorPtr& transformator);

    const ICalibrationTransformatorPtr& transformator() const { return transformator_; }
    double timeDelay() const { return timeDelay_; }
    double timeBase() const { return timeBase_; }
    double c0() const { return c0_; }

  private:
    ICalibrationTransformatorPtr transformator_;
    double timeDelay_ = 0.0;
    double timeBase_ = 0.0;
    double c0_ = 0.0;
};

}  // namespace qorv::calibration
