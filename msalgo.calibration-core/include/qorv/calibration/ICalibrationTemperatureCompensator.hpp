#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICloneable.hpp"

namespace qorv::calibration {

// Carries a reference time-of-flight calibration, with the temperatures its constants hold and a
// correction factor per temperature, to the temperatures measured with a later spectrum.
// Compensate only reads the compensator and both calibrations and may run on many threads; the
// setters must not overlap any other call.
class ICalibrationTemperatureCompensator : public virtual ICloneable {
  public:
    // The reference itself (shared, not cloned).
    virtual ICalibrationTransformatorPtr GetReferenceTransformator() const = 0;
    virtual void SetReferenceTransformator(ICalibrationTransformatorPtr reference) = 0;
    virtual std::vector<double> GetReferenceTemperatures() const = 0;
    virtual void SetReferenceTemperatures(std::vector<double> temperatures) = 0;
    virtual std::vector<double> GetTemperatureFactors() const = 0;
    virtual void SetTemperatureFactors(std::vector<double> factors) = 0;
    // Kept for callers; Compensate does not use it.
    virtual IMeasurementModeInfoPtr GetMeasurementModeInfo() const = 0;
    virtual void SetMeasurementModeInfo(IMeasurementModeInfoPtr modeInfo) = 0;
    // A new calibration: the reference's model and index offset, the measured calibration's
    // physical constants, and functional constants adapted from the measured temperatures to the
    // reference; no measurement-mode information. Empty when `measured` or the reference is
    // empty; an unchanged clone of the reference when `measured` carries no temperatures.
    virtual ICalibrationTransformatorPtr Compensate(
        ICalibrationTransformatorPtr measured) const = 0;
    // A clone of `reference`, its temperatures and correction factors (when its constants carry
    // them) and its measurement-mode information; an empty pointer changes nothing.
    virtual void SetReferenceFromTransformator(ICalibrationTransformatorPtr reference) = 0;
};

using ICalibrationTemperatureCompensatorPtr = boost::shared_ptr<ICalibrationTemperatureCompensator>;

}  // namespace qorv::calibration
