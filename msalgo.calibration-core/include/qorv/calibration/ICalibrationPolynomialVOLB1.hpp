#pragma once

#include <cstddef>
#include <vector>

#include "qorv/calibration/ICalibrationPolynomialVOLB.hpp"

namespace qorv::calibration {

// The VOLB polynomial of the first kind: VOLB coefficients calibrated at a calibration parent
// mass, rescaled to the parent mass at hand, over the calibration time range
// [min calib time, max calib time] (the same two values as GetMinArg and GetMaxArg).
class ICalibrationPolynomialVOLB1 : public virtual ICalibrationPolynomialVOLB {
  public:
    // The number of derived coefficients.
    virtual std::size_t GetNumberOfCoefficients() const = 0;
    virtual std::vector<double> GetVolbCoefficients() const = 0;
    // Does not derive the coefficients again.
    virtual void SetVolbCoefficients(const std::vector<double>& volbCoefficients) = 0;
    virtual double GetCalibrationParentMass() const = 0;
    virtual void SetCalibrationParentMass(const double& calibrationParentMass) = 0;
    virtual double GetMinCalibTime() const = 0;
    virtual void SetMinCalibTime(const double& minCalibTime) = 0;
    virtual double GetMaxCalibTime() const = 0;
    virtual void SetMaxCalibTime(const double& maxCalibTime) = 0;
};

using ICalibrationPolynomialVOLB1Ptr = boost::shared_ptr<ICalibrationPolynomialVOLB1>;

}  // namespace qorv::calibration
