#pragma once

#include <stdexcept>
#include <string>

namespace qorv::io::ravo {

// The calibration state asked for by key does not exist in "calibration.sqlite".
struct CalibrationStateError : std::runtime_error {
    explicit CalibrationStateError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace qorv::io::ravo
