#include "qorv/sys/ThreadCount.hpp"

#include <algorithm>
#include <atomic>

#include <omp.h>

namespace qorv::sys {

namespace {
std::atomic<int> processThreadCount{0};
thread_local int serialScopes = 0;
}  // namespace

void setThreadCount(std::uint32_t count) {
    const int clamped = static_cast<int>(std::min(count, kMaxThreadCount));
    processThreadCount.store(clamped, std::memory_order_relaxed);
    if (clamped > 0) {
        // Keeps the caller's own runtime setting in step for code that does not name the count.
        omp_set_num_threads(clamped);
    }
}

SerialScope::SerialScope() {
    ++serialScopes;
}

SerialScope::~SerialScope() {
    --serialScopes;
}

int threadCount() {
    if (serialScopes != 0) {
        return 1;
    }
    const int count = processThreadCount.load(std::memory_order_relaxed);
    return count > 0 ? count : omp_get_max_threads();
}

}  // namespace qorv::sys
