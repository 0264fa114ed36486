/*
 * Keeps received events in memory behind a mutex, so a test thread can read them while another
 * thread writes. Readers get copies, never references into the guarded list.
 */
#pragma once

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "qorv/logging/impl/ISink.hpp"

namespace qorv::logging::test {

// Records every event it gets; optionally fails on each write.
class CapturingSink final : public impl::ISink {
  public:
    explicit CapturingSink(bool failing = false) : failing_(failing) {}

    void write(const LogEvent& event) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stored before the throw, so a failing sink still shows which event it met.
        events_.push_back(event);
        if (failing_) {
            throw std::runtime_error("sink failure");
        }
    }

    std::vector<LogEvent> events() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        // Takes its copy through events(), which locks; locking here as well would deadlock, as
        // the mutex is not recursive.
        for (const LogEvent& event : events()) {
            result.push_back(event.line);
        }
        return result;
    }

  private:
    bool failing_;
    mutable std::mutex mutex_;
    std::vector<LogEvent> events_;
};

}  // namespace qorv::logging::test
