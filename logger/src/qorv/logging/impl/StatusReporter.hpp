#pragma once

// The logging library's own problem reports. They never go through a logger (the problem may be
// in the loggers themselves) and never raise. One line per report:
//   ">>>>>>>>|- <severity> in [qorv-logconf:<file>:<line>] - <message>"
// Severities above INFO go to standard error, the others to standard output, each also to the
// debugger channel; without a console only to the debugger channel. No lock is taken, so reports
// of different threads may interleave.

#include <string>

namespace qorv::logging::impl {

enum StatusSeverity : int { STATUS_INFO = 0, STATUS_WARN = 1, STATUS_ERROR = 2 };

// Reports longer than this are cut.
constexpr std::size_t kStatusBufferSize = 4096;

void report_status(int severity, const char* message, const char* file, long line) noexcept;
void report_status(int severity, const std::string& message, const char* file, long line) noexcept;

// The message is formatted from a literal pattern; outside text only ever goes in as an argument.
void report_statusf(int severity, const char* file, long line, const char* pattern, ...) noexcept
    __attribute__((format(printf, 4, 5)));

// Call inside a handler: reports prefix + ":\n" + the error's diagnostic text + "\n" at ERROR.
void report_current_exception(const std::string& prefix, const char* file, long line) noexcept;

// The text unchanged (no pattern, no severity name) on the channel that `severity` selects.
void report_raw(int severity, const std::string& text) noexcept;

// The report line without writing it (exposed for tests of its exact shape).
std::string format_status_line(int severity, const char* message, const char* file, long line);

}  // namespace qorv::logging::impl

#define QORV_LOGCONF_STATUS(severity, message) \
    ::qorv::logging::impl::report_status((severity), (message), __FILE__, __LINE__)
#define QORV_LOGCONF_STATUSF(severity, ...) \
    ::qorv::logging::impl::report_statusf((severity), __FILE__, __LINE__, __VA_ARGS__)
#define QORV_LOGCONF_EXCEPTION(prefix) \
    ::qorv::logging::impl::report_current_exception((prefix), __FILE__, __LINE__)
