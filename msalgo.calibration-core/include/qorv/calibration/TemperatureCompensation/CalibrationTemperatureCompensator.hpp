#pragma once

#include <memory>
#include <vector>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationTemperatureCompensator.hpp"

namespace qorv::calibration::TemperatureCompensation {

// The temperature compensator of the time-of-flight calibrations. Compensate raises
// std::invalid_argument (located, traced) when the reference's functional constants are not
// temperature-compensated (while the measured ones are); the errors of cloning and of the
// constants' SetTemperatures and AdaptToReference pass through.
class CalibrationTemperatureCompensator final : public virtual ICalibrationTemperatureCompensator {
  public:
    CalibrationTemperatureCompensator() = default;
    // Shares the reference and the mode information, copies the vectors.
    CalibrationTemperatureCompensator(const CalibrationTemperatureCompensator&) = default;

    std::unique_ptr<ICloneable> Clone() const override;

    ICalibrationTransformatorPtr GetReferenceTransformator() const override {
        return referenceTransformator_;
    }
    void SetReferenceTransformator(ICalibrationTransformatorPtr reference) override {
        referenceTransformator_ = std::move(reference);
    }
    std::vector<double> GetReferenceTemperatures() const override { return referenceTemperatures_; }
    void SetReferenceTemperatures(std::vector<double> temperatures) override {
        referenceTemperatures_ = std::move(temperatures);
    }
    std::vector<double> GetTemperatureFactors() const override { return temperatureFactors_; }
    void SetTemperatureFactors(std::vector<double> factors) override {
        temperatureFactors_ = std::move(factors);
    }
    IMeasurementModeInfoPtr GetMeasurementModeInfo() const override { return measurementModeInfo_; }
    void SetMeasurementModeInfo(IMeasurementModeInfoPtr modeInfo) override {
        measurementModeInfo_ = std::move(modeInfo);
    }

    ICalibrationTransformatorPtr Compensate(ICalibrationTransformatorPtr measured) const override;
    void SetReferenceFromTransformator(ICalibrationTransformatorPtr reference) override;

  private:
    ICalibrationTransformatorPtr referenceTransformator_;
    std::vector<double> referenceTemperatures_;
    std::vector<double> temperatureFactors_;
    IMeasurementModeInfoPtr measurementModeInfo_;
};

}  // namespace qorv::calibration::TemperatureCompensation
