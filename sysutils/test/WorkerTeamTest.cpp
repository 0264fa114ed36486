/*
 * Checks how a WorkerTeam hands out indices: the calling thread takes index 0 and other threads
 * the rest, one team serves several jobs, and workers see a thread count of 1.
 */
#include "qorv/sys/WorkerTeam.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "qorv/sys/ThreadCount.hpp"

namespace {

TEST(WorkerTeam, RunsEveryIndexOncePerJobWithTheOwnerAsIndexZero) {
    qorv::sys::WorkerTeam team(4);
    ASSERT_EQ(team.size(), 4U);
    for (int round = 0; round < 3; ++round) {
        std::vector<std::atomic<int>> runs(team.size());
        std::vector<std::thread::id> ranOn(team.size());
        // Each index writes only its own slot, and the results are read right after run(), which
        // therefore has to wait for all workers.
        team.run([&](std::size_t index) {
            ++runs[index];
            ranOn[index] = std::this_thread::get_id();
        });
        for (std::size_t i = 0; i < team.size(); ++i) {
            EXPECT_EQ(runs[i].load(), 1) << i;
        }
        EXPECT_EQ(ranOn[0], std::this_thread::get_id());
        EXPECT_NE(ranOn[1], std::this_thread::get_id());
    }
}

TEST(WorkerTeam, WorkersCountAsOneThreadTheOwnerAsTheProcess) {
    qorv::sys::setThreadCount(6);
    qorv::sys::WorkerTeam team(3);
    std::vector<int> seen(team.size());
    team.run([&](std::size_t index) { seen[index] = qorv::sys::threadCount(); });
    // Reset before the check, so the process-wide count does not reach later tests.
    qorv::sys::setThreadCount(0);
    EXPECT_EQ(seen, (std::vector<int>{6, 1, 1}));
}

TEST(WorkerTeam, OfOneThreadRunsTheOwnerOnly) {
    for (const std::size_t threads : {std::size_t{0}, std::size_t{1}}) {
        qorv::sys::WorkerTeam team(threads);
        EXPECT_EQ(team.size(), 1U);
        int runs = 0;
        // Any index but 0 would add 100 and show up in the sum.
        team.run([&](std::size_t index) { runs += index == 0 ? 1 : 100; });
        EXPECT_EQ(runs, 1);
    }
}

}  // namespace
