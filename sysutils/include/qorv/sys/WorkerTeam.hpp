#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qorv::sys {

// Threads that run one job at a time beside the thread that owns the team and sleep between
// jobs. Unlike the OpenMP runtime's idle threads, which spin for a while before they sleep, they
// take no core from the owner while it works alone, which matters on a machine without a core to
// spare. Each runs inside a SerialScope, so that work it calls never forks teams of its own.
// Only the owner calls run(); the team is joined when destroyed.
class WorkerTeam {
  public:
    // A team of `threads` (at least 1), the owner included; fewer when the system starts no more.
    explicit WorkerTeam(std::size_t threads);
    ~WorkerTeam();
    WorkerTeam(const WorkerTeam&) = delete;
    WorkerTeam& operator=(const WorkerTeam&) = delete;

    // The threads of the team, the owner included.
    std::size_t size() const { return threads_.size() + 1; }

    // Runs job(0) on the calling thread and job(1), ..., job(size() - 1) on the team's threads;
    // returns when all have returned. The job must not throw.
    void run(const std::function<void(std::size_t)>& job);

  private:
    void work(std::size_t index);

    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::uint64_t generation_ = 0;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace qorv::sys
