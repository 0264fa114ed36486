// The worker-thread count, exported under the names of both families.
#include "ravodata/ravodata.h"

#include "qorv/sys/ThreadCount.hpp"

extern "C" {

void ravo_set_num_threads(uint32_t num_threads) {
    qorv::sys::setThreadCount(num_threads);
}

// One function under two names.
void ovs_set_num_threads(uint32_t num_threads) __attribute__((alias("ravo_set_num_threads")));

}  // extern "C"
