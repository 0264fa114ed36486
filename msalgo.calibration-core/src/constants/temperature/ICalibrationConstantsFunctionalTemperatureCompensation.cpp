/*
 * Converts a plain integer to a temperature compensation mode and refuses numbers outside the
 * listed modes with a runtime error that names the number.
 */
#include <stdexcept>
#include <string>

#include "qorv/calibration/ICalibrationConstantsFunctionalTemperatureCompensation.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::calibration {

ICalibrationConstantsFunctionalTemperatureCompensation::ENUM_TEMPERATURE_COMPENSATION_MODE
ICalibrationConstantsFunctionalTemperatureCompensation::compensationModeFromInt(int value) {
    switch (value) {
        // An enumerator added later needs its own case here, or its number ends in the error
        // branch.
        case COMPENSATION_MODE_ONE_TEMPERATURE:
        case COMPENSATION_MODE_TEMPERATURES_SET:
        case COMPENSATION_MODE_SEVERAL_TEMPERATURES:
            return static_cast<ENUM_TEMPERATURE_COMPENSATION_MODE>(value);
        default:
            QORV_RAISE_TRACED(std::runtime_error(
                "ICalibrationConstantsFunctionalTemperatureCompensation::compensationModeFromInt: "
                "No such compensation mode: " +
                std::to_string(value)));
    }
}

}  // namespace qorv::calibration
