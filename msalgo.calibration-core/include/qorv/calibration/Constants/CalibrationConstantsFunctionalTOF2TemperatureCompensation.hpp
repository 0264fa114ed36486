#pragma once

#include <memory>
#include <string>
#include <vector>

#include "qorv/calibration/CalibrationTypes.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/Constants/TemperatureCompensationConstants.hpp"
#include "qorv/calibration/ICalibrationDeserializationConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"

namespace qorv::calibration::Constants {

// TOF2 functional constants with temperatures, correction factors and a compensation mode.
// IsEqual compares everything, the correction factors included, and only with its own class.
class CalibrationConstantsFunctionalTOF2TemperatureCompensation
    : public CalibrationConstantsFunctionalTOF2,
      public virtual TemperatureCompensationConstants,
      public virtual ICalibrationSerializationConstants,
      public virtual ICalibrationDeserializationConstants {
  public:
    static constexpr int CALIBRATION_TYPE = CalibrationTypes::TOF2TemperatureCompensation;

    CalibrationConstantsFunctionalTOF2TemperatureCompensation(
        double c0, double c1, double c2, double c3, double c4,
        const std::vector<double>& temperatures, const std::vector<double>& correctionFactors,
        int compensationMode);
    CalibrationConstantsFunctionalTOF2TemperatureCompensation(
        const CalibrationConstantsFunctionalTOF2TemperatureCompensation&) = default;

    std::unique_ptr<ICloneable> Clone() const override;

    bool IsEqual(const ICalibrationConstantsFunctionalPtr& other) const override;
    int GetCalibrationType() const override { return CALIBRATION_TYPE; }
    std::string ToString() const override;

    // Accepts a TOF2 or a TOF1 reference (then c3 = c4 = 0). Raises std::invalid_argument for
    // another reference and std::runtime_error without own temperatures (nothing changed) or for
    // vector lengths that differ from the own temperatures (only the mode changed); all located,
    // traced. c0 and c4 are taken over, a1, c2 and c3 divided by k.
    void AdaptToReference(ICalibrationConstantsFunctionalTemperatureCompensationPtr reference,
                          std::vector<double> referenceTemperatures,
                          std::vector<double> temperatureFactors) override;

    void Serialize(std::string& text) const override;
    std::string Deserialize(const std::string& text) override;
};

}  // namespace qorv::calibration::Constants
