#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <boost/property_tree/ptree.hpp>

#include "qorv/logging/Level.hpp"
#include "qorv/logging/impl/ConsoleMutex.hpp"
#include "qorv/logging/impl/ISink.hpp"

namespace qorv::logging::impl {

// A checked logging configuration with its sinks built: the root's level and sinks and the
// entries of named loggers. Immutable once built; safe to read from any thread.
class LoggerSettings {
  public:
    struct LoggerSetup {
        Level::type level;
        std::vector<SinkInfo> sinks;
    };

    // Checks a parsed "qorv-logconf" document and builds the sinks it references. Raises a
    // located runtime error naming the first rule it breaks (or the error of a sink that cannot
    // be built); nothing of a rejected document survives.
    LoggerSettings(ConsoleMutexPtr consoleMutex, const boost::property_tree::ptree& document);

    // The level and sinks of a logger name: the entry of the name itself, else of its nearest
    // dotted parent, else the root.
    LoggerSetup lookup(const std::string& loggerName) const;

    Level::type rootLevel() const { return rootLevel_; }
    const std::vector<SinkInfo>& rootSinks() const { return rootSinks_; }

  private:
    struct LoggerEntry {
        Level::type level = Level::INFO;
        std::vector<SinkInfo> sinks;
        bool referencesNullSink = false;
    };
    class Builder;

    ConsoleMutexPtr consoleMutex_;
    std::unordered_map<std::string, LoggerEntry> loggers_;
    Level::type rootLevel_ = Level::INFO;
    std::vector<SinkInfo> rootSinks_;
};

}  // namespace qorv::logging::impl
