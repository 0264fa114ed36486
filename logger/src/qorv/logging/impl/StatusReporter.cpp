/*
 * Formats problem reports into a fixed-size line and writes them straight to a standard stream and
 * the debugger channel. The formatted variants build their message first and then hand it to the
 * plain report function, which adds the prefix and picks the writer; raw text goes to the writer
 * directly. Exceptions raised on the way are swallowed, so a report can be lost but the caller
 * carries on.
 */
#include "qorv/logging/impl/StatusReporter.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>

#include <boost/exception/diagnostic_information.hpp>

#include "qorv/platform/Console.hpp"
#include "qorv/platform/DebugOutput.hpp"

namespace qorv::logging::impl {

namespace {

// Where the reports of one severity group go, chosen once on first use.
struct StatusWriter {
    std::FILE* stream;  // nullptr: debugger channel only
    void write(const char* text) const {
        if (stream != nullptr) {
            std::fputs(text, stream);
            // Flushed at once so that the report is out even if the process dies right after it.
            std::fflush(stream);
        }
        platform::debugOutput(text);
    }
};

const StatusWriter& writerFor(int severity) {
    // Both writers are set up on the first call, whatever its severity, so a console that appears
    // or vanishes later does not change the choice.
    static const StatusWriter errorWriter{platform::hasConsole() ? stderr : nullptr};
    static const StatusWriter infoWriter{platform::hasConsole() ? stdout : nullptr};
    return severity > STATUS_INFO ? errorWriter : infoWriter;
}

const char* severityName(int severity) {
    switch (severity) {
        case STATUS_INFO:
            return "INFO";
        case STATUS_WARN:
            return "WARN";
        case STATUS_ERROR:
            return "ERROR";
        default:
            return "???";
    }
}

const char* baseName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            // Both separators count, so "src/a\b.cpp" gives "b.cpp"; a path that ends in a
            // separator gives an empty name.
            name = p + 1;
        }
    }
    return name;
}

}  // namespace

std::string format_status_line(int severity, const char* message, const char* file, long line) {
    char buffer[kStatusBufferSize];
    // A line that is too long is still terminated and keeps its first 4095 characters. What gets
    // cut is the end of the message, not the severity or location.
    const int written =
        std::snprintf(buffer, sizeof buffer, ">>>>>>>>|- %s in [qorv-logconf:%s:%ld] - %s",
                      severityName(severity), baseName(file != nullptr ? file : ""), line,
                      message != nullptr ? message : "");
    return written < 0 ? std::string() : std::string(buffer);
}

void report_status(int severity, const char* message, const char* file, long line) noexcept {
    try {
        writerFor(severity).write(format_status_line(severity, message, file, line).c_str());
    } catch (...) {
        // Reporting must never disturb the code that reports.
    }
}

void report_status(int severity, const std::string& message, const char* file, long line) noexcept {
    report_status(severity, message.c_str(), file, line);
}

void report_statusf(int severity, const char* file, long line, const char* pattern, ...) noexcept {
    char message[kStatusBufferSize];
    va_list args;
    va_start(args, pattern);
    const int written = std::vsnprintf(message, sizeof message, pattern, args);
    va_end(args);
    // After a formatting error the buffer content cannot be relied on, so an empty message is
    // reported with the location intact.
    report_status(severity, written < 0 ? "" : message, file, line);
}

void report_current_exception(const std::string& prefix, const char* file, long line) noexcept {
    try {
        std::string text = prefix + ":\n";
        const std::exception_ptr current = std::current_exception();
        // Rethrowing is the way to get at the type of the current exception. Called outside a
        // handler, the pointer is empty and control falls through to the "unknown exception" text.
        // The outer try also covers failures while the text is being built.
        try {
            if (current) {
                std::rethrow_exception(current);
            }
            text += " unknown exception.\n";
        } catch (const boost::exception& e) {
            text += boost::diagnostic_information(e, true) + "\n";
        } catch (const std::exception& e) {
            text += boost::diagnostic_information(e, true) + "\n";
        } catch (...) {
            text += " unknown exception.\n";
        }
        // The text passes through the fixed-size line buffer, so long diagnostics are cut there.
        report_status(STATUS_ERROR, text, file, line);
    } catch (...) {
    }
}

void report_raw(int severity, const std::string& text) noexcept {
    try {
        writerFor(severity).write(text.c_str());
    } catch (...) {
    }
}

}  // namespace qorv::logging::impl
