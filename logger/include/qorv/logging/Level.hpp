#pragma once

#include <cstdint>

namespace qorv::logging {

// Severity of a log statement; higher is more severe.
struct Level {
    enum type : std::int32_t { TRACE = 0, DEBUG = 1, INFO = 2, WARN = 3, ERROR = 4, FATAL = 5 };
};

}  // namespace qorv::logging
