#pragma once

#include <cstdint>

#include "qorv/sys/ThreadCount.hpp"

namespace qorv::test {

// Sets the process-wide worker count for a scope and returns to the runtime's default after it.
class ScopedThreadCount {
  public:
    explicit ScopedThreadCount(std::uint32_t count) { qorv::sys::setThreadCount(count); }
    ~ScopedThreadCount() { qorv::sys::setThreadCount(0); }
    ScopedThreadCount(const ScopedThreadCount&) = delete;
    ScopedThreadCount& operator=(const ScopedThreadCount&) = delete;
};

}  // namespace qorv::test
