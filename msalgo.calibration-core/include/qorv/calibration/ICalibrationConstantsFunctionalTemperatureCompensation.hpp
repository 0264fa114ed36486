#pragma once

#include <vector>

#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"

namespace qorv::calibration {

// Temperature-compensated time-of-flight functional constants: the coefficients plus the
// temperatures they hold, one correction factor per temperature and a compensation mode.
// AdaptToReference raises (std::invalid_argument for a reference of the wrong family,
// std::runtime_error for missing temperatures); the rest raises nothing.
class ICalibrationConstantsFunctionalTemperatureCompensation
    : public virtual ICalibrationConstantsFunctional {
  public:
    enum ENUM_TEMPERATURE_COMPENSATION_MODE {
        COMPENSATION_MODE_ONE_TEMPERATURE = 1,       // adapted, one temperature
        COMPENSATION_MODE_TEMPERATURES_SET = 2,      // temperatures set, not adapted
        COMPENSATION_MODE_SEVERAL_TEMPERATURES = 3,  // adapted, two or more temperatures
    };

    // The mode of value 1, 2 or 3; any other value raises std::runtime_error (located, traced).
    static ENUM_TEMPERATURE_COMPENSATION_MODE compensationModeFromInt(int value);

    virtual std::vector<double> GetTemperatures() const = 0;
    // Replaces the temperatures and sets the mode to 2.
    virtual void SetTemperatures(const std::vector<double>& temperatures) = 0;
    virtual std::vector<double> GetCorrectionFactors() const = 0;
    virtual void SetCorrectionFactors(const std::vector<double>& correctionFactors) = 0;
    // True for modes 1 and 3.
    virtual bool IsCompensationModeSet() const = 0;
    virtual int GetCompensationMode() const = 0;
    virtual void SetCompensationMode(int mode) = 0;
    // Recomputes the coefficients from `reference` for the temperatures this object holds:
    // k = 1 + sum((referenceTemperatures[i] - temperatures[i]) * temperatureFactors[i]) / 1e6.
    virtual void AdaptToReference(
        ICalibrationConstantsFunctionalTemperatureCompensationPtr reference,
        std::vector<double> referenceTemperatures, std::vector<double> temperatureFactors) = 0;
};

}  // namespace qorv::calibration
