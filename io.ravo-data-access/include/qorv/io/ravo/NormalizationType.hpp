#pragma once

namespace qorv::io::ravo {

// Intensity normalisation of decoded scans. Automatic resolves by the schema major version:
// 1 -> None, 2 -> DutyCycle, any other -> AccumulationTime100ms.
enum class NormalizationType : int {
    None = 0,
    Automatic = 1,
    DutyCycle = 2,              // value * RampTime / AccumulationTime, truncated
    DutyCycleRounded = 3,       // value * RampTime / AccumulationTime + 0.5, truncated
    AccumulationTime100ms = 4,  // value * 100.0 / AccumulationTime + 0.5, truncated
};

}  // namespace qorv::io::ravo
