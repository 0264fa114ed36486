#pragma once

#include <vector>

#include "qorv/calibration/ICalibrationPolynomial.hpp"

namespace qorv::calibration {

// The QPX correction polynomial with its c0, c2 and the global mass range [min mass, max mass]
// in which the correction applies.
class ICalibrationPolynomialQPX : public virtual ICalibrationPolynomial {
  public:
    // Number of coefficients minus one (-1 without coefficients).
    virtual int GetOrder() const = 0;
    virtual double GetC0() const = 0;
    virtual void SetC0(const double& c0) = 0;
    virtual double GetC2() const = 0;
    virtual void SetC2(const double& c2) = 0;
    virtual double GetMinMass() const = 0;
    virtual void SetMinMass(const double& minMass) = 0;
    virtual double GetMaxMass() const = 0;
    virtual void SetMaxMass(const double& maxMass) = 0;
    virtual void SetCoefficients(const std::vector<double>& coefficients) = 0;
};

}  // namespace qorv::calibration
