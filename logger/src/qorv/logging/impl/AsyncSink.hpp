#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include "qorv/logging/impl/ISink.hpp"
#include "qorv/logging/impl/SinkContext.hpp"

namespace qorv::logging::impl {

// Queues events from the logging threads and hands them, in order, to its target sinks on one
// worker thread of its own. Stopping (destruction, or the process-wide list of running sinks at
// exit) delivers everything queued before the stop; events written after it stay queued.
class AsyncSink final : public ISink {
  public:
    // Resolves the element's <sink ref> children as targets and starts the worker. Raises for a
    // self-reference, for no reference at all and for unknown references.
    explicit AsyncSink(SinkContext& context);
    ~AsyncSink() override;

    // Never blocks on the targets; the queue has no limit.
    void write(const LogEvent& event) override;

    // Stops and joins the worker after it drained the queue; reports events left over. A second
    // call does nothing. Never raises.
    void stop() noexcept;

    // The process-wide list of running asynchronous sinks, stopped at process exit.
    class thread_joiner;

  private:
    void async_write() noexcept;
    void deliver(const LogEvent& event);
    // stop() after the sink left the list, under stopMutex_.
    void stopListed() noexcept;

    std::deque<LogEvent> queue_;
    boost::mutex queueMutex_;
    boost::condition_variable wakeUp_;
    bool stopRequested_ = false;
    boost::thread worker_;
    std::vector<SinkInfo> targets_;
    std::atomic<bool> workerEnded_{false};
    // Serialises stop() of the sink itself with the list's stop at process exit.
    std::mutex stopMutex_;
};

}  // namespace qorv::logging::impl
