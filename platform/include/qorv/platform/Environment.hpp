#pragma once

#include <optional>
#include <string>

namespace qorv::platform {

// The value of the environment variable `name` as stored (bytes), or nothing when it is not set.
// Not synchronised with changes of the environment; callers serialise their lookups.
std::optional<std::string> environmentValue(const std::string& name);

}  // namespace qorv::platform
