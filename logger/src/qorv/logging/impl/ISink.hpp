#pragma once

#include <memory>

#include "qorv/logging/Level.hpp"
#include "qorv/logging/LogEvent.hpp"

namespace qorv::logging::impl {

// A destination of formatted log lines, shared by every logger and asynchronous sink that the
// configuration attaches it to. write() may be called from any number of threads at once; each
// sink does its own locking. write() may raise; callers decide what to do with the error.
class ISink {
  public:
    ISink() = default;
    ISink(const ISink&) = delete;
    ISink& operator=(const ISink&) = delete;
    virtual ~ISink() = default;

    virtual void write(const LogEvent& event) = 0;
};

// A configured sink and the lowest level it accepts. An empty pointer stands for a null sink.
struct SinkInfo {
    std::shared_ptr<ISink> sink;
    Level::type threshold = Level::TRACE;
};

// The test every forwarder applies before handing an event to a sink.
inline bool accepts(const SinkInfo& info, Level::type level) {
    return static_cast<std::int32_t>(info.threshold) <= static_cast<std::int32_t>(level);
}

}  // namespace qorv::logging::impl
