#pragma once

#include <string>

namespace qorv::calibration::Transformation::detail {

// The text of a policy's error for constants of the wrong kind: the function's signature, a
// line break, thirteen tabs (the indentation the texts have always had) and what was expected.
inline std::string wrongConstantsText(const char* signature, const char* expectation) {
    return std::string(signature) + "\n" + std::string(13, '\t') + expectation;
}

}  // namespace qorv::calibration::Transformation::detail
