#pragma once

// Independent renderings of numbers for expected texts (printf, not iostreams).

#include <cstdio>
#include <string>

namespace qorv::calibration::test {

inline std::string printfNumber(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// 18 significant digits, as the machine-readable texts write doubles.
inline std::string g18(double value) {
    return printfNumber("%.18g", value);
}
// The stream default (6 significant digits) of the human-readable texts.
inline std::string g6(double value) {
    return printfNumber("%g", value);
}
inline std::string g15(double value) {
    return printfNumber("%.15g", value);
}

}  // namespace qorv::calibration::test
