#pragma once

// GetCalibrationType codes of the functional constants; the m/z calibrations built on them
// report the same code.
namespace qorv::calibration::CalibrationTypes {

inline constexpr int TOF1 = 1;
inline constexpr int Travine = 2;
inline constexpr int FTMS = 3;  // FTMS04 and FTMS1356
inline constexpr int Linear = 4;
inline constexpr int TOF1TemperatureCompensation = 9;
inline constexpr int TOF2 = 12;
inline constexpr int TOF2TemperatureCompensation = 13;

}  // namespace qorv::calibration::CalibrationTypes
