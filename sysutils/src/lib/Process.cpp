/*
 * Answers both identifier queries by passing them straight to the platform layer.
 */
#include "qorv/sys/Process.hpp"

#include "qorv/platform/Process.hpp"

namespace qorv::sys {

std::uint32_t currentProcessId() {
    return platform::processId();
}

std::uint32_t currentThreadId() {
    return platform::threadId();
}

}  // namespace qorv::sys
