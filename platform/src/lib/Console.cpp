/*
 * Answers both questions with a single system call on a descriptor and keeps no state.
 */
#include "qorv/platform/Console.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace qorv::platform {

bool hasConsole() {
    return ::fcntl(STDERR_FILENO, F_GETFD) != -1;
}

bool isTerminal(int fileDescriptor) {
    return ::isatty(fileDescriptor) == 1;
}

}  // namespace qorv::platform
