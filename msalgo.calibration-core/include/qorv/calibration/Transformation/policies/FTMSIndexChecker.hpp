#pragma once

#include <limits>

#include "qorv/calibration/Fwd.hpp"

namespace qorv::calibration::Transformation {

// Index bounds of an FTMS spectrum: 0 to size - 1 of the FTMS physical constants.
class FTMSIndexChecker {
  public:
    // Raises std::logic_error (located, traced) for constants without the FTMS view; the bound
    // then keeps its value.
    void UpdatePhysicalConstants(const ICalibrationConstantsPhysicalPtr& physical);

    // At or above the size: size - 1; then below 0: 0. NaN passes unchanged.
    double clamp(double index) const {
        if (index >= sizeBound_) {
            index = sizeBound_ - 1.0;
        }
        if (index < 0.0) {
            index = 0.0;
        }
        return index;
    }

    double GetSizeBound() const { return sizeBound_; }

  private:
    // No upper bound until FTMS physical constants are set.
    double sizeBound_ = std::numeric_limits<double>::infinity();
};

}  // namespace qorv::calibration::Transformation
