#pragma once

#include <utility>

#include "qorv/calibration/Fwd.hpp"

namespace qorv::calibration::Transformation {

// Raw-index adaptor that keeps indices inside the bounds of a checker: an index is clamped
// before it becomes a raw value, and a fractional index computed from a raw value is clamped
// before it is returned.
template <class Inner, class Checker>
class IndexCheck {
  public:
    // The inner policy first (its error leaves the bounds as they were), then the checker.
    void UpdatePhysicalConstants(const ICalibrationConstantsPhysicalPtr& physical) {
        inner_.UpdatePhysicalConstants(physical);
        checker_.UpdatePhysicalConstants(physical);
    }

    double DIndexToRaw(double dIndex, double indexOffset) const {
        return inner_.DIndexToRaw(checker_.clamp(dIndex), indexOffset);
    }
    double RawToDIndex(double raw, double indexOffset) const {
        return checker_.clamp(inner_.RawToDIndex(raw, indexOffset));
    }

    const Inner& inner() const { return inner_; }
    const Checker& checker() const { return checker_; }

  private:
    Checker checker_;
    Inner inner_;
};

}  // namespace qorv::calibration::Transformation
