/*
 * Writes finished lines to the standard streams or to the debugger channel. The stream sinks hold
 * the shared console mutex through the flush, so a line has left its buffer before another sink
 * using that mutex starts, even when one writes through C++ streams and the other through C
 * streams.
 */
#include "qorv/logging/impl/ConsoleSinks.hpp"

#include <cstdio>
#include <iostream>

#include "qorv/platform/DebugOutput.hpp"

namespace qorv::logging::impl {

namespace {

// Lines never hold a NUL (the text is cut at its first one), so "%s" and a whole write agree.
void writeCStream(std::FILE* stream, const boost::optional<ConsoleColorFormatter>& formatter,
                  const LogEvent& event) {
    if (formatter) {
        formatter->write(event, stream, [stream](const char* text, std::size_t size) {
            std::fwrite(text, 1, size, stream);
        });
    } else {
        std::fprintf(stream, "%s", event.line.c_str());
    }
    std::fflush(stream);
}

}  // namespace

// A malformed layout element makes read_formatter() raise, so such a sink is never constructed.
StandardStreamSink::StandardStreamSink(ConsoleMutexPtr consoleMutex,
                                       const boost::property_tree::ptree& element)
    : consoleMutex_(std::move(consoleMutex)), formatter_(read_formatter(element)) {}

void ConsoleSink::write(const LogEvent& event) {
    std::lock_guard<std::mutex> lock(*consoleMutex_);
    const bool toError = static_cast<std::int32_t>(event.level) >= Level::WARN;
    std::ostream& stream = toError ? std::cerr : std::cout;
    if (formatter_) {
        // The C stream only serves the terminal check; the text itself goes through the C++
        // stream, so both must stand for the same output.
        formatter_->write(event, toError ? stderr : stdout,
                          [&stream](const char* text, std::size_t size) {
                              stream.write(text, static_cast<std::streamsize>(size));
                          });
    } else {
        stream.write(event.line.data(), static_cast<std::streamsize>(event.line.size()));
    }
    stream.flush();
}

void StdOutSink::write(const LogEvent& event) {
    std::lock_guard<std::mutex> lock(*consoleMutex_);
    writeCStream(stdout, formatter_, event);
}

void StdErrSink::write(const LogEvent& event) {
    std::lock_guard<std::mutex> lock(*consoleMutex_);
    writeCStream(stderr, formatter_, event);
}

void DebugOutputSink::write(const LogEvent& event) {
    platform::debugOutput(event.line.c_str());
}

}  // namespace qorv::logging::impl
