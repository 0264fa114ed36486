#pragma once

#include <cstdint>

namespace qorv::sys {

// The process-wide number of worker threads of the library's parallel regions. The OpenMP
// runtime's own setting reaches only the thread that sets it, so every parallel region names the
// count explicitly: `#pragma omp parallel for num_threads(qorv::sys::threadCount())`.
// Any thread; lock-free.

// Sets the count for every thread of the process; 0 returns to the runtime's default. Counts
// above kMaxThreadCount are taken as kMaxThreadCount.
void setThreadCount(std::uint32_t count);

// The count set last, or the runtime's default for the calling thread when none is set; 1 on a
// thread inside a SerialScope.
int threadCount();

// While alive, the library's parallel work started on this thread stays on it: threadCount()
// gives 1 here. For threads that are themselves the library's workers, so that they never fork
// teams of their own.
class SerialScope {
  public:
    SerialScope();
    ~SerialScope();
    SerialScope(const SerialScope&) = delete;
    SerialScope& operator=(const SerialScope&) = delete;
};

inline constexpr std::uint32_t kMaxThreadCount = 1024;

}  // namespace qorv::sys
