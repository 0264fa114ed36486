#pragma once

#include <memory>
#include <string>

#include "qorv/logging/Level.hpp"

namespace qorv::logging {

// A named logger from the process-wide registry. Copies share one configured logger.
// Thread safety: any thread may request and use loggers; isEnabled takes no lock.
class Logger {
public:
    class Impl;

    // The logger of a dotted name, created on first request. Raises std::runtime_error for a
    // null name or one that breaks the name rule.
    static Logger getLogger(const char* name);

    // True when `level` is at or above the logger's threshold. Raises std::runtime_error for an
    // ordinal outside 0-5.
    bool isEnabled(Level::type level) const;

    // Checks and tests the level, then writes the text when enabled.
    void log(Level::type level, const char* text) const;
    // Writes without the enabled test (for log records, which tested at construction).
    void log(Level::type level, const std::string& text) const;

    const std::string& name() const;

    explicit Logger(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace qorv::logging
