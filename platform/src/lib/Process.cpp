/*
 * Asks the kernel for the ids of the process and thread and for the target of /proc/self/exe.
 */
#include "qorv/platform/Process.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace qorv::platform {

std::uint32_t processId() {
    return static_cast<std::uint32_t>(::getpid());
}

std::uint32_t threadId() {
    return static_cast<std::uint32_t>(::syscall(SYS_gettid));
}

std::string executablePath(boost::system::error_code& error) {
    constexpr std::size_t kInitialSize = 260;
    // readlink does not say whether it cut the path: grow until the result leaves room.
    for (std::vector<char> buffer(kInitialSize);; buffer.resize(buffer.size() * 2)) {
        // readlink adds no final zero, so the string is built from the returned length. A
        // completely filled buffer counts as cut: a 300-byte path fills the first 260 bytes, then
        // fits into the 520 of the second pass.
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            error.assign(errno, boost::system::system_category());
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            error.clear();
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
    }
}

}  // namespace qorv::platform
