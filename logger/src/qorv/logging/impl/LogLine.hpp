#pragma once

#include <cstdint>
#include <string>

#include "qorv/logging/Level.hpp"

namespace qorv::logging::impl {

// Raises the located runtime error "Invalid logging level (ordinal value: <n>)" for an ordinal
// outside 0-5 (negative ones included).
void checkLevel(Level::type level);

// "<time stamp> [tid=0x<hex>] [<level padded to 5>] <name>: <text up to its first NUL>\n".
std::string formatLogLine(const std::string& timestamp, std::uint32_t threadId, Level::type level,
                          const std::string& name, const char* text);

// The current local time as "YYYY-MM-DD hh:mm:ss.ffffff".
std::string currentTimestamp();

}  // namespace qorv::logging::impl
