#pragma once

#include <cstdint>

namespace qorv::sys {

// Identifiers of the calling process and thread. Any thread; no state.
std::uint32_t currentProcessId();
std::uint32_t currentThreadId();

}  // namespace qorv::sys
