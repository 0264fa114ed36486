/*
 * Hands one job at a time to a fixed set of threads under a single mutex, which guards the job
 * pointer, the generation counter and the count of threads still running. The owner publishes a
 * job, takes share 0 itself and waits for the count to reach zero; the workers run their shares
 * with the mutex released.
 */
#include "qorv/sys/WorkerTeam.hpp"

#include <system_error>

#include "qorv/sys/ThreadCount.hpp"

namespace qorv::sys {

WorkerTeam::WorkerTeam(std::size_t threads) {
    for (std::size_t i = 1; i < threads; ++i) {
        try {
            threads_.emplace_back([this, i] { work(i); });
        } catch (const std::system_error&) {
            break;  // the threads started so far make the team
        }
    }
}

WorkerTeam::~WorkerTeam() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    started_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void WorkerTeam::run(const std::function<void(std::size_t)>& job) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        running_ = threads_.size();
        ++generation_;
    }
    started_.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(mutex_);
    // The workers use the caller's job through a pointer, so returning earlier could leave it
    // dangling.
    finished_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
}

void WorkerTeam::work(std::size_t index) {
    const SerialScope serial;
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The counter tells a new job from a finished one or a spurious wakeup.
        started_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) {
            return;
        }
        seen = generation_;
        const auto* job = job_;
        lock.unlock();
        (*job)(index);
        lock.lock();
        if (--running_ == 0) {
            finished_.notify_one();
        }
    }
}

}  // namespace qorv::sys
