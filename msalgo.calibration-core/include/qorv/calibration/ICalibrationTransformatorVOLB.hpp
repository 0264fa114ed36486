#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qorv/calibration/ICalibrationPolynomialVOLB.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"

namespace qorv::calibration {

// The m/z calibration of VOLB fragment-ion spectra: a base (time-of-flight) calibration maps
// indices to raw times; the VOLB polynomial maps raw time minus a correction time to the mass.
// The parent mass is changed through the polynomial (SetParentMass, then SetPolynomial); the
// five parent-mass and interpolation operations are not built and always raise
// std::runtime_error "Not implemented yet." (located).
class ICalibrationTransformatorVOLB : public virtual ICalibrationTransformator {
  public:
    // The held polynomial itself (not a copy).
    virtual ICalibrationPolynomialVOLBPtr GetPolynomial() const = 0;
    // Takes a clone of a VOLB-1 polynomial and rebuilds the mass function from it.
    virtual void SetPolynomial(const ICalibrationPolynomialVOLBPtr& polynomial) = 0;
    virtual void setCurrentParentMass(double parentMass, double referenceTime) = 0;
    virtual double getCurrentParentMass() const = 0;
    virtual double getCurrentReferenceTime() const = 0;
    virtual void setInterpolationMode(std::int32_t mode) = 0;
    virtual std::int32_t getInterpolationMode() const = 0;
};

using ICalibrationTransformatorVOLBPtr = boost::shared_ptr<ICalibrationTransformatorVOLB>;

}  // namespace qorv::calibration
