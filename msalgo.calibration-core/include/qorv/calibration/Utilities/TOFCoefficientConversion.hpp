#pragma once

namespace qorv::calibration::Utilities {

// The stored time-of-flight coefficient c1 and the a1 of the text forms and computation views
// are each other's 1e12 / x (IEEE division: 0 gives infinity).
inline constexpr double kTofCoefficientScale = 1e12;

inline double convertA1ToC1(double a1) {
    return kTofCoefficientScale / a1;
}
inline double convertC1ToA1(double c1) {
    return kTofCoefficientScale / c1;
}

}  // namespace qorv::calibration::Utilities
