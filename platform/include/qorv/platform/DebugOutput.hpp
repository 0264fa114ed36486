#pragma once

namespace qorv::platform {

// Receives texts meant for a developer watching the process (the debugger channel).
using DebugOutputFunction = void (*)(const char* text);

// Writes `text` to the debugger channel: the system log at debug priority unless replaced. Takes
// no lock of its own; any thread may call it. Null texts are ignored.
void debugOutput(const char* text);

// Replaces the debugger channel (tests capture it this way); null restores the system log.
// Returns the function that was in place.
DebugOutputFunction setDebugOutputFunction(DebugOutputFunction function);

}  // namespace qorv::platform
