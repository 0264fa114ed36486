/*
 * Checks that the thread count set on one thread is seen on another, sizes an OpenMP team there,
 * and is limited at the top.
 */
#include "qorv/sys/ThreadCount.hpp"

#include <gtest/gtest.h>

#include <thread>

#include <omp.h>

namespace {

TEST(ThreadCount, AppliesToEveryThreadAndToParallelRegions) {
    qorv::sys::setThreadCount(3);
    int seenElsewhere = 0;
    int teamSize = 0;
    std::thread other([&] {
        seenElsewhere = qorv::sys::threadCount();
#pragma omp parallel num_threads(qorv::sys::threadCount())
        {
#pragma omp single
            teamSize = omp_get_num_threads();
        }
    });
    other.join();
    EXPECT_EQ(seenElsewhere, 3);
    EXPECT_EQ(teamSize, 3);

    // This value does not fit an int, so it must be capped before the conversion.
    qorv::sys::setThreadCount(4000000000u);
    EXPECT_EQ(qorv::sys::threadCount(), static_cast<int>(qorv::sys::kMaxThreadCount));
    // Zero returns to the OpenMP default, which also undoes the setting for later tests.
    qorv::sys::setThreadCount(0);
    EXPECT_EQ(qorv::sys::threadCount(), omp_get_max_threads());
}

}  // namespace
