#pragma once

#include <cstdint>

namespace qorv::io::calibration {

// The m/z model of a calibration row (its stored ModelType).
enum class MzModelType : std::int32_t {
    Tof = 1,       // time of flight: TOF1 quadratic or TOF2 cubic constants
    TofQpx = 2,    // time of flight (TOF1) with a QPX correction
    Travine = 3,   // ion trap, linear or quadratic
    Ftms04 = 4,    // FTMS calib modes 0 and 4
    Ftms1356 = 5,  // FTMS calib modes 1, 3, 5 and 6
};

// The model type of a stored ModelType; any other value is the plain std::invalid_argument
// "Unknown m / z calibration model <value>".
MzModelType toMzModelType(std::int64_t modelType);

}  // namespace qorv::io::calibration
