#pragma once

#include <memory>
#include <mutex>

namespace qorv::logging::impl {

// One per registry, shared by every console, standard-output and standard-error sink so that
// their lines (and colour changes) never interleave. Sinks share its ownership, so a sink that a
// component still holds after the registry is gone never locks a destroyed mutex.
using ConsoleMutexPtr = std::shared_ptr<std::mutex>;

}  // namespace qorv::logging::impl
