#pragma once

#include <optional>
#include <string>

namespace qorv::sys::utf8 {

// The value of an environment variable, or nothing when it is not set. The name must be valid
// UTF-8, else a located std::runtime_error "Reading the environment variable \"NAME\" failed";
// a value that is not valid UTF-8 raises boost::locale::conv::conversion_error ("Conversion
// failed"). Lookups of this library run one at a time under a process-wide lock.
std::optional<std::string> getenvvar(const std::string& name);

}  // namespace qorv::sys::utf8
