/*
 * Copies the variable's value into a string; a variable set to nothing gives an empty string, not
 * nullopt.
 */
#include "qorv/platform/Environment.hpp"

#include <cstdlib>

namespace qorv::platform {

std::optional<std::string> environmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

}  // namespace qorv::platform
