#pragma once

#include "qorv/calibration/ICalibrationPolynomial.hpp"

namespace qorv::calibration {

// The polynomial of a PSD fragment-ion calibration: mass as a polynomial in the square root of
// the apparent mass that the base calibration gives. URefFull above 1e-12 lets the calibration
// narrow its working window around the parent mass; USegment enters the coefficients.
class ICalibrationPolynomialPSD : public virtual ICalibrationPolynomial {
  public:
    // The PSD mode numbers; only the fast mode is built.
    static constexpr int kModeClassic = 1;
    static constexpr int kModeSpcOcp = 2;

    virtual double GetURefFull() const = 0;
    virtual void SetURefFull(const double& uRefFull) = 0;
    virtual double GetUSegment() const = 0;
    virtual void SetUSegment(const double& uSegment) = 0;
    virtual int GetPSDMode() const = 0;
};

using ICalibrationPolynomialPSDPtr = boost::shared_ptr<ICalibrationPolynomialPSD>;

}  // namespace qorv::calibration
