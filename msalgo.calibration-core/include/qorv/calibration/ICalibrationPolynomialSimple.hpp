#pragma once

#include <vector>

#include "qorv/calibration/ICalibrationPolynomial.hpp"

namespace qorv::calibration {

// A polynomial whose coefficients a caller may replace directly.
class ICalibrationPolynomialSimple : public virtual ICalibrationPolynomial {
  public:
    virtual void SetCoefficients(const std::vector<double>& coefficients) = 0;
};

}  // namespace qorv::calibration
