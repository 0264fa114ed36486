#pragma once

#include <new>
#include <ostream>
#include <sstream>
#include <string>

#include "qorv/logging/Logger.hpp"

namespace qorv::logging {

struct LogTarget {
    const Logger* logger;
    Level::type level;
};

inline LogTarget errorTarget(const Logger& logger) { return {&logger, Level::ERROR}; }
inline LogTarget infoTarget(const Logger& logger) { return {&logger, Level::INFO}; }

// One log statement: decides once whether its level is enabled, composes text only then, and
// writes one entry when it goes out of scope. Errors while writing are reported on the same
// logger at ERROR and never leave the destructor.
class LogRecord {
public:
    explicit LogRecord(const LogTarget& target);
    LogRecord(const Logger& logger, Level::type level) : LogRecord(LogTarget{&logger, level}) {}
    LogRecord(const LogRecord&) = delete;
    LogRecord& operator=(const LogRecord&) = delete;
    ~LogRecord();

    bool enabled() const { return enabled_; }

    // The record's text stream, built on first use.
    std::ostringstream& stream();

    LogRecord& operator<<(const char* text);
    LogRecord& operator<<(const std::string& text);

    // Numbers, booleans (as 1 or 0) and anything else a stream takes; nothing when disabled.
    template <class T>
    LogRecord& operator<<(const T& value) {
        if (enabled_) {
            stream() << value;
        }
        return *this;
    }

    // Manipulators such as std::endl.
    LogRecord& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
        if (enabled_) {
            manipulator(stream());
        }
        return *this;
    }

private:
    const Logger* logger_;
    Level::type level_;
    bool enabled_;
    bool created_ = false;
    alignas(std::ostringstream) unsigned char storage_[sizeof(std::ostringstream)];
};

}  // namespace qorv::logging

// QORV_LOG(logger, DEBUG) << "text " << value;
// Nothing on the right-hand side is evaluated when the level is disabled.
#define QORV_LOG(logger, LEVEL)                                      \
    if (!(logger).isEnabled(::qorv::logging::Level::LEVEL)) {        \
    } else                                                           \
        ::qorv::logging::LogRecord((logger), ::qorv::logging::Level::LEVEL)
