#pragma once

#include <vector>

#include "qorv/calibration/ICalibrationPolynomialPSD.hpp"

namespace qorv::calibration {

// The fast PSD polynomial (mode 2): coefficients derived from SPC and OCP coefficient sets of
// equal length, USegment, the parent mass and the calibration mass. The setters store their
// value only; GetCoefficients derives the coefficients from the current values, and raises
// std::invalid_argument (located, traced) when the SPC and OCP counts differ.
class ICalibrationPolynomialPSDFAST : public virtual ICalibrationPolynomialPSD {
  public:
    virtual std::vector<double> GetSPCCoefficients() const = 0;
    virtual void SetSPCCoefficients(const std::vector<double>& spcCoefficients) = 0;
    virtual std::vector<double> GetOCPCoefficients() const = 0;
    virtual void SetOCPCoefficients(const std::vector<double>& ocpCoefficients) = 0;
    virtual double GetCalibrationMass() const = 0;
    virtual void SetCalibrationMass(const double& calibrationMass) = 0;
};

using ICalibrationPolynomialPSDFASTPtr = boost::shared_ptr<ICalibrationPolynomialPSDFAST>;

}  // namespace qorv::calibration
