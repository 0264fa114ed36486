#pragma once

#include "qorv/calibration/ICloneable.hpp"

namespace qorv::calibration {

// Conversions between the stored time-of-flight coefficient c1 and a1 = 1e12 / c1, and access to
// the main coefficients of a time-of-flight m/z calibration. The transformator must not be empty.
// The Get/Set forms raise std::invalid_argument (located, traced) when the calibration's
// functional constants are not of the family asked for; a failing Set changes nothing.
class ICalibrationTOFUtilities : public virtual ICloneable {
  public:
    virtual double A1ToC1(double a1) const = 0;
    virtual double C1ToA1(double c1) const = 0;
    // TOF2: c0..c3 as stored and dm = the shift c4.
    virtual void GetMainCalibConstants(ICalibrationTransformatorPtr transformer, double& c0,
                                       double& c1, double& c2, double& c3, double& dm) const = 0;
    // TOF1: c0, c1, c2 as stored (c1, not a1).
    virtual void GetMainCalibConstants(ICalibrationTransformatorPtr transformer, double& c0,
                                       double& c1, double& c2) const = 0;
    virtual void SetMainCalibConstants(ICalibrationTransformatorPtr transformer, double c0,
                                       double c1, double c2, double c3, double dm) const = 0;
    virtual void SetMainCalibConstants(ICalibrationTransformatorPtr transformer, double c0,
                                       double c1, double c2) const = 0;
};

}  // namespace qorv::calibration
