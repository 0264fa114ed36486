#pragma once

#include <cstdint>
#include <string>

#include <boost/system/error_code.hpp>

namespace qorv::platform {

// Identifier of the calling process.
std::uint32_t processId();

// Kernel identifier of the calling thread (unique among the live threads of the system).
std::uint32_t threadId();

// Full path of the process's executable file (the host program, not this library), read from
// /proc/self/exe. On failure the result is empty and `error` holds the system error.
std::string executablePath(boost::system::error_code& error);

}  // namespace qorv::platform
