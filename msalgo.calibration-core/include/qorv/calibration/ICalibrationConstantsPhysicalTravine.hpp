#pragma once

#include "qorv/calibration/ICalibrationConstantsPhysical.hpp"

namespace qorv::calibration {

// Physical constants of the Travine model: raw = (index + offset + begin raw mass) /
// measurements per raw mass.
class ICalibrationConstantsPhysicalTravine : public virtual ICalibrationConstantsPhysical {
  public:
    virtual double GetBeginRawMass() const = 0;
    virtual void SetBeginRawMass(const double& beginRawMass) = 0;
    virtual double GetMeasurementsPerRawMass() const = 0;
    virtual void SetMeasurementsPerRawMass(const double& measurementsPerRawMass) = 0;
};

}  // namespace qorv::calibration
