#pragma once

namespace qorv::platform {

// Whether the process has a console to write to: its standard error descriptor is open. (A
// process started without one, such as a service with closed standard streams, reports only
// through the debugger channel.)
bool hasConsole();

// Whether the descriptor is a terminal (colour escapes make sense only there).
bool isTerminal(int fileDescriptor);

}  // namespace qorv::platform
