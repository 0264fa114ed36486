#pragma once

#include <boost/optional.hpp>
#include <boost/property_tree/ptree.hpp>

#include "qorv/logging/impl/ConsoleColorFormatter.hpp"
#include "qorv/logging/impl/ConsoleMutex.hpp"
#include "qorv/logging/impl/ISink.hpp"

namespace qorv::logging::impl {

// The sinks that write to the process's own standard streams. All of them serialise every
// write (colour change, text, reset, flush) on the registry's one console mutex, so lines of
// different threads never mix. Output errors are ignored.
class StandardStreamSink : public ISink {
  protected:
    StandardStreamSink(ConsoleMutexPtr consoleMutex, const boost::property_tree::ptree& element);

    ConsoleMutexPtr consoleMutex_;
    boost::optional<ConsoleColorFormatter> formatter_;
};

// Below WARN to the standard output stream object, WARN and above to the standard error one.
class ConsoleSink final : public StandardStreamSink {
  public:
    ConsoleSink(ConsoleMutexPtr consoleMutex, const boost::property_tree::ptree& element)
        : StandardStreamSink(std::move(consoleMutex), element) {}
    void write(const LogEvent& event) override;
};

// Every level to the C standard output stream.
class StdOutSink final : public StandardStreamSink {
  public:
    StdOutSink(ConsoleMutexPtr consoleMutex, const boost::property_tree::ptree& element)
        : StandardStreamSink(std::move(consoleMutex), element) {}
    void write(const LogEvent& event) override;
};

// Every level to the C standard error stream.
class StdErrSink final : public StandardStreamSink {
  public:
    StdErrSink(ConsoleMutexPtr consoleMutex, const boost::property_tree::ptree& element)
        : StandardStreamSink(std::move(consoleMutex), element) {}
    void write(const LogEvent& event) override;
};

// Hands each line to the platform's debugger channel, without a lock.
class DebugOutputSink final : public ISink {
  public:
    void write(const LogEvent& event) override;
};

}  // namespace qorv::logging::impl
