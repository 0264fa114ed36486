#pragma once

#include <cstdint>

#include <boost/filesystem/path.hpp>

#include "qorv/logging/Logger.hpp"

namespace qorv::ravodata::detail {

// The checks and the log line before an instance is created: a null path is an error, the path
// must be valid UTF-8; TRACE "Opening <path>, recal = <flag>". Returns the path.
boost::filesystem::path checkedOpenPath(const qorv::logging::Logger& log, const char* path,
                                        std::uint32_t useRecalibratedState);

// A null buffer is allowed only with length 0 (a size query).
void checkBuffer(const void* buffer, std::uint64_t length, const char* name);

}  // namespace qorv::ravodata::detail
