/*
 * Declares the time-of-flight helper that converts between the coefficients a1 and c1 and moves
 * the main calibration constants in and out of a transformator. Since it holds no state, the calls
 * need no order, and the factory hands out the object through its interface pointer.
 */
#pragma once

#include <memory>

#include "qorv/calibration/ICalibrationTOFUtilities.hpp"

namespace qorv::calibration::Utilities {

// The stateless implementation of ICalibrationTOFUtilities.
class CalibrationTOFUtilities : public virtual ICalibrationTOFUtilities {
  public:
    std::unique_ptr<ICloneable> Clone() const override;

    // The stored c1 and a1 are each other's 1e12 / x, so a1 = 2e6 corresponds to c1 = 5e5.
    double A1ToC1(double a1) const override;
    double C1ToA1(double c1) const override;
    void GetMainCalibConstants(ICalibrationTransformatorPtr transformer, double& c0, double& c1,
                               double& c2, double& c3, double& dm) const override;
    void GetMainCalibConstants(ICalibrationTransformatorPtr transformer, double& c0, double& c1,
                               double& c2) const override;
    void SetMainCalibConstants(ICalibrationTransformatorPtr transformer, double c0, double c1,
                               double c2, double c3, double dm) const override;
    void SetMainCalibConstants(ICalibrationTransformatorPtr transformer, double c0, double c1,
                               double c2) const override;
};

ICalibrationTOFUtilitiesPtr createCalibrationTOFUtilities();

}  // namespace qorv::calibration::Utilities
