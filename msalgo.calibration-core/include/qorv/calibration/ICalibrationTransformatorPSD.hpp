#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "qorv/calibration/ICalibrationPolynomialPSD.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/ICalibrationTransformatorDecorator.hpp"

namespace qorv::calibration {

// A calibration decorated by a PSD polynomial: the wrapped calibration gives apparent masses,
// the polynomial maps an apparent mass x to M(x) = sum of c_k sqrt(x)^k inside a window of
// apparent masses and continues it linearly outside. Masses go back through a bracketed Newton
// solve. Conversions only read the object; setters must not overlap any other call.
class ICalibrationTransformatorPSD : public virtual ICalibrationTransformator,
                                     public virtual ICalibrationTransformatorDecorator {
  public:
    // The held polynomial itself (shared, not a copy).
    virtual ICalibrationPolynomialPSDPtr GetPolynomial() const = 0;
    // Shares the polynomial and derives the window from it through the wrapped calibration.
    virtual void SetPolynomial(const ICalibrationPolynomialPSDPtr& polynomial) = 0;
    virtual int GetPSDMode() const = 0;
    virtual double ApparentMassToMass(double apparentMass) const = 0;
    virtual double MassToApparentMass(double mass) const = 0;
    virtual void ApparentMassesToMasses(const std::vector<double>& apparentMasses,
                                        std::vector<double>& masses) const = 0;
    virtual void MassesToApparentMasses(const std::vector<double>& masses,
                                        std::vector<double>& apparentMasses) const = 0;
};

using ICalibrationTransformatorPSDPtr = boost::shared_ptr<ICalibrationTransformatorPSD>;

}  // namespace qorv::calibration
