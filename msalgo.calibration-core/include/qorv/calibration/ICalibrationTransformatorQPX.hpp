#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/ICalibrationTransformatorDecorator.hpp"

namespace qorv::calibration {

// A calibration corrected by a QPX polynomial: masses of the wrapped calibration map to precise
// masses and back. The polynomial getter hands out a clone.
class ICalibrationTransformatorQPX : public virtual ICalibrationTransformator,
                                     public virtual ICalibrationTransformatorDecorator {
  public:
    virtual ICalibrationPolynomialQPXPtr GetPolynomial() const = 0;
    virtual void SetPolynomial(const ICalibrationPolynomialQPXPtr& polynomial) = 0;
    virtual bool GetUseQPX() const = 0;
    virtual void SetUseQPX(const bool& useQpx) = 0;
    virtual double GetSearchWidth() const = 0;
    virtual void SetSearchWidth(const double& searchWidth) = 0;
    // Precise mass to the wrapped calibration's mass, and back.
    virtual double PreciseMassToMassImpl(double preciseMass) const = 0;
    virtual double MassToPreciseMassImpl(double mass) const = 0;
    virtual void PreciseMassesToMasses(const std::vector<double>& preciseMasses,
                                       std::vector<double>& masses) const = 0;
    virtual void MassesToPreciseMasses(const std::vector<double>& masses,
                                       std::vector<double>& preciseMasses) const = 0;
};

using ICalibrationTransformatorQPXPtr = boost::shared_ptr<ICalibrationTransformatorQPX>;

}  // namespace qorv::calibration
