#include "qorv/logging/Logger.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include <boost/regex.hpp>

#include "qorv/diag/Raise.hpp"
#include "qorv/logging/LoggerImpl.hpp"
#include "qorv/logging/impl/ConfigurationSearch.hpp"
#include "qorv/logging/impl/LogLine.hpp"
#include "qorv/logging/impl/ModuleHandle.hpp"
#include "qorv/sys/Process.hpp"

namespace qorv::logging {

namespace impl {

// What each handed-out logger really is: the logger and a pin on this library's module, so the
// library stays loaded while any logger exists. The logger goes first, then the pin.
struct lifetime_wrapper {
    explicit lifetime_wrapper(Logger::Impl&& logger) : impl(std::move(logger)) {}
    ModuleHandle pin;
    Logger::Impl impl;
};

}  // namespace impl

namespace {

// The process-wide registry. Members are destroyed in reverse order: name rule, loggers,
// settings (which stops asynchronous sinks and closes files), console mutex, registry mutex,
// and the module pin last.
class LoggerMapWrapper {
  public:
    LoggerMapWrapper()
        : consoleMutex_(std::make_shared<std::mutex>()),
          settings_(impl::loadLoggerSettings(consoleMutex_)),
          nameRule_("[A-Za-z][A-Za-z0-9_\\-]*(\\.[A-Za-z][A-Za-z0-9_\\-]*)*") {
        loggers_.max_load_factor(1.0F);
    }

    Logger get(const char* name) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (name == nullptr) {
            QORV_RAISE_LOCATED(std::runtime_error("Invalid logger name: <NULL>"));
        }
        const std::string key(name);
        const auto found = loggers_.find(key);
        if (found != loggers_.end()) {
            return found->second;
        }
        if (!boost::regex_match(key, nameRule_)) {
            QORV_RAISE_LOCATED(std::runtime_error("Invalid logger name: \"" + key + "\""));
        }
        impl::LoggerSettings::LoggerSetup setup = settings_.lookup(key);
        const Level::type threshold = Logger::Impl::thresholdFor(setup.level, setup.sinks);
        auto wrapper = std::make_shared<impl::lifetime_wrapper>(
            Logger::Impl(key, threshold, std::move(setup.sinks)));
        Logger logger(std::shared_ptr<Logger::Impl>(wrapper, &wrapper->impl));
        loggers_.emplace(key, logger);
        return logger;
    }

  private:
    impl::ModuleHandle pin_;
    std::mutex mutex_;
    impl::ConsoleMutexPtr consoleMutex_;
    impl::LoggerSettings settings_;
    std::unordered_map<std::string, Logger> loggers_;
    boost::regex nameRule_;
};

// Set once the registry is gone; trivially destructible, so still readable during exit.
std::atomic<bool> registryDestroyed{false};

// Built on the first request of the process. A failed creation is final: later requests fail.
struct RegistryHolder {
    RegistryHolder() {
        try {
            registry = std::make_unique<LoggerMapWrapper>();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    ~RegistryHolder() {
        registryDestroyed = true;
        registry.reset();
    }

    std::unique_ptr<LoggerMapWrapper> registry;
    std::exception_ptr failure;
    std::atomic<bool> failureRaised{false};
};

LoggerMapWrapper& registry() {
    if (registryDestroyed) {
        QORV_RAISE_LOCATED(
            std::runtime_error("The logger registry is already destroyed (process exit)"));
    }
    static RegistryHolder holder;
    if (holder.failure) {
        if (!holder.failureRaised.exchange(true)) {
            std::rethrow_exception(holder.failure);
        }
        QORV_RAISE_LOCATED(std::runtime_error("The logger registry could not be created"));
    }
    return *holder.registry;
}

}  // namespace

Level::type Logger::Impl::thresholdFor(Level::type configured,
                                       const std::vector<impl::SinkInfo>& sinks) {
    std::int32_t lowestSink = Level::FATAL;
    for (const impl::SinkInfo& sink : sinks) {
        lowestSink = std::min<std::int32_t>(lowestSink, sink.threshold);
    }
    return static_cast<Level::type>(std::max<std::int32_t>(configured, lowestSink));
}

void Logger::Impl::log(Level::type level, const char* text) const {
    if (sinks_.empty()) {
        return;
    }
    const LogEvent event{impl::formatLogLine(impl::currentTimestamp(), sys::currentThreadId(),
                                             level, name_, text != nullptr ? text : ""),
                         level};
    for (const impl::SinkInfo& sink : sinks_) {
        if (impl::accepts(sink, level)) {
            sink.sink->write(event);
        }
    }
}

Logger Logger::getLogger(const char* name) {
    return registry().get(name);
}

bool Logger::isEnabled(Level::type level) const {
    impl::checkLevel(level);
    return static_cast<std::int32_t>(impl_->threshold()) <= static_cast<std::int32_t>(level);
}

void Logger::log(Level::type level, const char* text) const {
    if (isEnabled(level)) {
        impl_->log(level, text);
    }
}

void Logger::log(Level::type level, const std::string& text) const {
    impl_->log(level, text.c_str());
}

const std::string& Logger::name() const {
    return impl_->name();
}

}  // namespace qorv::logging
