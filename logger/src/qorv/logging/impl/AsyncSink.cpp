/*
 * Decouples logging threads from slow targets: write() only appends to a queue under queueMutex_,
 * and the worker running async_write() takes events off one by one and passes them to the targets
 * with that lock released. The constructor resolves the targets, enters the sink in the
 * process-wide list and then starts the worker. Both stop paths, the sink's own stop() and the
 * list's destructor, end in stopListed() under stopMutex_, which raises the stop flag, wakes and
 * joins the worker and then drops the targets. The list lock is not held during a join.
 */
#include "qorv/logging/impl/AsyncSink.hpp"

#include <stdexcept>
#include <unordered_set>

#include "qorv/diag/Raise.hpp"
#include "qorv/logging/impl/StatusReporter.hpp"
#include "qorv/sys/Process.hpp"

namespace qorv::logging::impl {

namespace {
// Set when the list is destroyed; sinks destroyed later no longer touch it.
std::atomic<bool> joinerDestroyed{false};
}  // namespace

// Created with the first asynchronous sink, which happens while the registry is being built, so
// it is destroyed after the registry at process exit and stops the sinks that are still held.
// Locked: sinks are added and removed from whichever thread builds or drops them.
class AsyncSink::thread_joiner {
  public:
    static thread_joiner* instance() {
        // Checked first because a local static is not built a second time: after its destruction a
        // call would hand out a dead object. Callers therefore have to cope with a null result.
        if (joinerDestroyed) {
            return nullptr;
        }
        static thread_joiner joiner;
        return &joiner;
    }

    void add(AsyncSink* sink) {
        std::lock_guard<std::mutex> lock(mutex_);
        sinks_.insert(sink);
    }

    void remove(AsyncSink* sink) {
        std::lock_guard<std::mutex> lock(mutex_);
        sinks_.erase(sink);
    }

    ~thread_joiner() {
        // Each round locks and reads the set afresh, as other threads may add or remove sinks
        // while one is being stopped.
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex_);
            if (sinks_.empty()) {
                break;
            }
            AsyncSink* sink = *sinks_.begin();
            sinks_.erase(sinks_.begin());
            // Taken before the list lock is released: a concurrent destructor of this sink
            // waits in stop() until the list has finished with it.
            std::lock_guard<std::mutex> stopping(sink->stopMutex_);
            // Joining waits for the queue to drain, so the list is unlocked first to keep add()
            // and remove() on other threads from waiting along.
            lock.unlock();
            sink->stopListed();
        }
        joinerDestroyed = true;
    }

  private:
    thread_joiner() = default;

    std::mutex mutex_;
    std::unordered_set<AsyncSink*> sinks_;
};

AsyncSink::AsyncSink(SinkContext& context) {
    const auto& element = context.element();
    const std::string name = element.get<std::string>("<xmlattr>.name");
    bool referenced = false;
    for (const auto& [childName, child] : element) {
        if (childName != "sink") {
            continue;
        }
        referenced = true;
        const std::string ref = child.get<std::string>("<xmlattr>.ref");
        if (ref == name) {
            QORV_RAISE_LOCATED(std::runtime_error(
                "Invalid self-reference within <sink> reference of sink '" + name + "'"));
        }
        SinkInfo target = context.get_sink_info(ref);
        // A reference that resolves to no sink is skipped but still counts as a reference, so the
        // sink may end up with no targets.
        if (target.sink) {
            targets_.push_back(std::move(target));
        }
    }
    if (!referenced) {
        QORV_RAISE_LOCATED(
            std::runtime_error("No <sink> reference within sink '" + name + "' element"));
    }
    thread_joiner* joiner = thread_joiner::instance();
    if (joiner != nullptr) {
        joiner->add(this);
    }
    // If the thread cannot start, the destructor will not run, so the list entry has to be taken
    // back here or it would point to a dead object.
    try {
        worker_ = boost::thread([this] { async_write(); });
    } catch (...) {
        if (joiner != nullptr) {
            joiner->remove(this);
        }
        throw;
    }
}

AsyncSink::~AsyncSink() {
    stop();
}

void AsyncSink::write(const LogEvent& event) {
    {
        boost::lock_guard<boost::mutex> lock(queueMutex_);
        queue_.push_back(event);
    }
    wakeUp_.notify_one();
}

void AsyncSink::deliver(const LogEvent& event) {
    for (const SinkInfo& target : targets_) {
        if (accepts(target, event.level)) {
            target.sink->write(event);
        }
    }
}

void AsyncSink::async_write() noexcept {
    try {
        try {
            for (;;) {
                LogEvent event;
                {
                    boost::unique_lock<boost::mutex> lock(queueMutex_);
                    while (!stopRequested_ && queue_.empty()) {
                        wakeUp_.wait(lock);
                    }
                    // The flag wins over a non-empty queue: with three events queued at a stop,
                    // this loop leaves at once and the second loop delivers all three.
                    if (stopRequested_) {
                        break;
                    }
                    event = std::move(queue_.front());
                    queue_.pop_front();
                }
                deliver(event);
            }
        } catch (const boost::thread_interrupted&) {
            // A stop: what is queued is drained below.
        }
        // A second interruption must not cut the draining short.
        boost::this_thread::disable_interruption noInterruption;
        for (;;) {
            LogEvent event;
            {
                boost::lock_guard<boost::mutex> lock(queueMutex_);
                if (queue_.empty()) {
                    break;
                }
                event = std::move(queue_.front());
                queue_.pop_front();
            }
            deliver(event);
        }
    } catch (...) {
        QORV_LOGCONF_EXCEPTION("[tid=" + std::to_string(sys::currentThreadId()) +
                               "] Worker thread exception\n");
    }
    // Reached after an exception too, so stopListed() can tell a worker that ended from one that
    // never got this far.
    workerEnded_ = true;
}

void AsyncSink::stop() noexcept {
    try {
        if (thread_joiner* joiner = thread_joiner::instance()) {
            joiner->remove(this);
        }
        std::lock_guard<std::mutex> stopping(stopMutex_);
        stopListed();
    } catch (...) {
        QORV_LOGCONF_EXCEPTION("AsyncSink::stop: Caught exception!\n");
    }
}

void AsyncSink::stopListed() noexcept {
    try {
        if (!worker_.joinable()) {
            return;
        }
        {
            boost::lock_guard<boost::mutex> lock(queueMutex_);
            // Set under the queue lock so the worker cannot test the flag, miss the change and
            // then go to sleep.
            stopRequested_ = true;
        }
        wakeUp_.notify_all();
        worker_.interrupt();
        worker_.join();
        std::size_t remaining = 0;
        if (workerEnded_) {
            boost::lock_guard<boost::mutex> lock(queueMutex_);
            remaining = queue_.size();
        } else {
            QORV_LOGCONF_STATUS(STATUS_WARN,
                                "Irregular worker thread join, some logging events might got "
                                "lost!\n");
            remaining = queue_.size();
        }
        if (remaining != 0) {
            QORV_LOGCONF_STATUSF(STATUS_ERROR, "There are %lu remaining events\n",
                                 static_cast<unsigned long>(remaining));
        }
        // deliver() reads the targets without a lock, so they may be dropped only after the join.
        targets_.clear();
    } catch (...) {
        QORV_LOGCONF_EXCEPTION("AsyncSink::stop: Caught exception!\n");
    }
}

}  // namespace qorv::logging::impl
