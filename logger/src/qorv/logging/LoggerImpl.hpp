#pragma once

#include <string>
#include <vector>

#include "qorv/logging/Logger.hpp"
#include "qorv/logging/impl/ISink.hpp"

namespace qorv::logging {

// One configured logger; immutable after creation, so any number of threads may use it.
class Logger::Impl {
  public:
    Impl(std::string name, Level::type threshold, std::vector<impl::SinkInfo> sinks)
        : name_(std::move(name)), threshold_(threshold), sinks_(std::move(sinks)) {}

    const std::string& name() const { return name_; }
    Level::type threshold() const { return threshold_; }

    // Formats the line and offers it to every sink whose threshold the level reaches, in
    // order. Returns at once when there are no sinks. Errors of formatting or of a sink pass
    // to the caller, and the sinks after a failing one are not called.
    void log(Level::type level, const char* text) const;

    // The larger of the configured level and the lowest sink threshold (FATAL without sinks).
    static Level::type thresholdFor(Level::type configured,
                                    const std::vector<impl::SinkInfo>& sinks);

  private:
    std::string name_;
    Level::type threshold_;
    std::vector<impl::SinkInfo> sinks_;
};

}  // namespace qorv::logging
