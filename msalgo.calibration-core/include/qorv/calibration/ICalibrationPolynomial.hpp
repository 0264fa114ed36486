#pragma once

#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>

#include "qorv/calibration/ICloneable.hpp"

namespace qorv::calibration {

// A polynomial that a calibration applies on top of a base calibration (QPX, VOLB, PSD). It only
// carries and compares data; evaluating it is the calibration's work. Getters only read; setters
// must not overlap other calls. Nothing raises except allocation, and GetCoefficients of
// a PSD polynomial whose SPC and OCP counts differ.
class ICalibrationPolynomial : public virtual ICloneable,
                               public boost::enable_shared_from_this<ICalibrationPolynomial> {
  public:
    virtual double GetParentMass() const = 0;
    virtual void SetParentMass(const double& parentMass) = 0;
    virtual double GetMinArg() const = 0;
    virtual void SetMinArg(const double& minArg) = 0;
    virtual double GetMaxArg() const = 0;
    virtual void SetMaxArg(const double& maxArg) = 0;
    // False when `other` is empty or another kind of polynomial.
    virtual bool IsEqual(ICalibrationPolynomialPtr other) const = 0;
    // Coefficients in ascending powers (a copy).
    virtual std::vector<double> GetCoefficients() const = 0;
    virtual std::string ToString() const = 0;
};

}  // namespace qorv::calibration
