#pragma once

#include <memory>
#include <string>

#include "qorv/calibration/ICalibrationConstantsPhysicalLinear.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTravine.hpp"
#include "qorv/calibration/ICalibrationDeserializationConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"

namespace qorv::calibration::Constants {

// Physical constants of the Travine model. The begin raw mass counts index steps:
// A0 = beginRawMass / measurementsPerRawMass, A1 = 1 / measurementsPerRawMass.
// Text form: beginRawMass measurementsPerRawMass, each followed by a blank.
class CalibrationConstantsPhysicalTravine : public virtual ICalibrationConstantsPhysicalTravine,
                                            public virtual ICalibrationConstantsPhysical,
                                            public virtual ICalibrationConstantsPhysicalLinear,
                                            public virtual ICalibrationSerializationConstants,
                                            public virtual ICalibrationDeserializationConstants {
  public:
    CalibrationConstantsPhysicalTravine(double beginRawMass, double measurementsPerRawMass);
    CalibrationConstantsPhysicalTravine(const CalibrationConstantsPhysicalTravine&) = default;

    std::unique_ptr<ICloneable> Clone() const override;

    bool IsEqual(const ICalibrationConstantsPhysicalPtr& other) const override;
    // Moves the begin raw mass by whole index steps so that A0 is the grid point at or just
    // below `raw`; the second value is ignored.
    void AdaptRawOffset(double raw, double second) override;
    void AssimilateIndexOffset(double offset) override { beginRawMass_ += offset; }
    std::string ToString() const override;

    double GetBeginRawMass() const override { return beginRawMass_; }
    void SetBeginRawMass(const double& beginRawMass) override { beginRawMass_ = beginRawMass; }
    double GetMeasurementsPerRawMass() const override { return measurementsPerRawMass_; }
    void SetMeasurementsPerRawMass(const double& measurementsPerRawMass) override {
        measurementsPerRawMass_ = measurementsPerRawMass;
    }

    double GetA0() const override { return beginRawMass_ / measurementsPerRawMass_; }
    double GetA1() const override { return 1.0 / measurementsPerRawMass_; }

    void Serialize(std::string& text) const override;
    std::string Deserialize(const std::string& text) override;

  private:
    double beginRawMass_;
    double measurementsPerRawMass_;
};

}  // namespace qorv::calibration::Constants
