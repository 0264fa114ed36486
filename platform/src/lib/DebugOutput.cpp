/*
 * Sends debug text through one atomic function pointer that is never null, so a thread can write
 * while another swaps the channel.
 */
#include "qorv/platform/DebugOutput.hpp"

#include <syslog.h>

#include <atomic>

namespace qorv::platform {
namespace {

// The fixed "%s" format keeps percent signs in the text from being read as conversions.
void writeToSystemLog(const char* text) {
    ::syslog(LOG_USER | LOG_DEBUG, "%s", text);
}

std::atomic<DebugOutputFunction> currentFunction{&writeToSystemLog};

}  // namespace

void debugOutput(const char* text) {
    if (text != nullptr) {
        currentFunction.load(std::memory_order_acquire)(text);
    }
}

DebugOutputFunction setDebugOutputFunction(DebugOutputFunction function) {
    return currentFunction.exchange(function != nullptr ? function : &writeToSystemLog,
                                    std::memory_order_acq_rel);
}

}  // namespace qorv::platform
