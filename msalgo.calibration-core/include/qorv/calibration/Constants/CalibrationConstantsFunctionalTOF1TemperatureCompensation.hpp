#pragma once

#include <memory>
#include <string>
#include <vector>

#include "qorv/calibration/CalibrationTypes.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/Constants/TemperatureCompensationConstants.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/ICalibrationDeserializationConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"

namespace qorv::calibration::Constants {

// TOF1 functional constants with temperatures, correction factors and a compensation mode. The
// coefficients and the calib mode live in a wrapped TOF1 object that this object alone owns.
// IsEqual compares the TOF1 values, the mode and the temperatures, not the correction factors.
class CalibrationConstantsFunctionalTOF1TemperatureCompensation
    : public virtual TemperatureCompensationConstants,
      public virtual ICalibrationConstantsFunctionalTOF1,
      public virtual ICalibrationConstantsFunctionalComputationQuadratic,
      public virtual ICalibrationSerializationConstants,
      public virtual ICalibrationDeserializationConstants {
  public:
    static constexpr int CALIBRATION_TYPE = CalibrationTypes::TOF1TemperatureCompensation;

    CalibrationConstantsFunctionalTOF1TemperatureCompensation(
        double c0, double c1, double c2, const std::vector<double>& temperatures,
        const std::vector<double>& correctionFactors, int compensationMode);
    CalibrationConstantsFunctionalTOF1TemperatureCompensation(
        const CalibrationConstantsFunctionalTOF1TemperatureCompensation& other);

    std::unique_ptr<ICloneable> Clone() const override;

    int GetCalibMode() const override { return tof1_->GetCalibMode(); }
    void SetCalibMode(const int& calibMode) override { tof1_->SetCalibMode(calibMode); }
    bool IsEqual(const ICalibrationConstantsFunctionalPtr& other) const override;
    int GetCalibrationType() const override { return CALIBRATION_TYPE; }
    void AssimilateIndexOffset(double) override {}
    std::string ToString() const override;

    double GetC0() const override { return tof1_->GetC0(); }
    void SetC0(const double& c0) override { tof1_->SetC0(c0); }
    double GetC1() const override { return tof1_->GetC1(); }
    void SetC1(const double& c1) override { tof1_->SetC1(c1); }
    double GetC2() const override { return tof1_->GetC2(); }
    void SetC2(const double& c2) override { tof1_->SetC2(c2); }

    // Computation view of the wrapped object: a1 = 1e12 / c1.
    double GetComputationC1() const override { return tof1_->GetComputationC1(); }
    void SetComputationC1(const double& a1) override { tof1_->SetComputationC1(a1); }
    bool IsQuadraticFlagSet() const override { return tof1_->IsQuadraticFlagSet(); }
    double GetQuadraticFactor() const override { return tof1_->GetQuadraticFactor(); }

    // Raises std::invalid_argument for a reference without the TOF1 interface and
    // std::runtime_error without own temperatures (both located, traced; nothing changed). Vector
    // lengths that differ from the own temperatures only set the mode.
    void AdaptToReference(ICalibrationConstantsFunctionalTemperatureCompensationPtr reference,
                          std::vector<double> referenceTemperatures,
                          std::vector<double> temperatureFactors) override;

    void Serialize(std::string& text) const override;
    std::string Deserialize(const std::string& text) override;

  private:
    std::unique_ptr<CalibrationConstantsFunctionalTOF1> tof1_;
};

}  // namespace qorv::calibration::Constants
