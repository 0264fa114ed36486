#pragma once

#include <string>

#include "qorv/logging/Level.hpp"

namespace qorv::logging {

// What a sink receives: one formatted line (ending in a line feed) and the statement's level.
struct LogEvent {
    std::string line;
    Level::type level;
};

}  // namespace qorv::logging
