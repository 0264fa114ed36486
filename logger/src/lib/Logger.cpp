// Interim registry: every logger writes INFO and above to standard error. The configured
// registry with its sinks replaces this file.
#include "qorv/logging/Logger.hpp"

#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "qorv/diag/Raise.hpp"

namespace qorv::logging {

class Logger::Impl {
public:
    explicit Impl(std::string name) : name(std::move(name)) {}
    std::string name;
    Level::type threshold = Level::INFO;
};

namespace {
void checkLevel(Level::type level) {
    // The unsigned cast lets one comparison reject both sides of the range: -1 becomes 4294967295,
    // which is above FATAL (5).
    if (static_cast<std::uint32_t>(level) > Level::FATAL) {
        QORV_RAISE_LOCATED(std::runtime_error("Invalid logging level (ordinal value: " +
                                              std::to_string(static_cast<int>(level)) + ")"));
    }
}
}  // namespace

Logger Logger::getLogger(const char* name) {
    static std::mutex lock;
    static std::unordered_map<std::string, Logger> loggers;
    if (name == nullptr) {
        QORV_RAISE_LOCATED(std::runtime_error("Invalid logger name: <NULL>"));
    }
    // Held through lookup and insertion, so two threads asking for the same new name cannot create
    // two Impl objects. The returned copy shares its Impl with the map entry.
    std::lock_guard<std::mutex> guard(lock);
    auto found = loggers.find(name);
    if (found == loggers.end()) {
        found = loggers.emplace(name, Logger(std::make_shared<Impl>(name))).first;
    }
    return found->second;
}

bool Logger::isEnabled(Level::type level) const {
    checkLevel(level);
    // With the threshold at INFO (2), WARN (3) passes and DEBUG (1) does not.
    return impl_->threshold <= level;
}

void Logger::log(Level::type level, const char* text) const {
    if (isEnabled(level)) {
        // The explicit std::string selects the other overload; passing the pointer on would call
        // this method again without end. The text must not be null here.
        log(level, std::string(text));
    }
}

void Logger::log(Level::type level, const std::string& text) const {
    static const char* const names[] = {"TRACE", "DEBUG", "INFO ", "WARN ", "ERROR", "FATAL"};
    // Must come before the names lookup, because the level is used directly as the array index.
    checkLevel(level);
    std::fprintf(stderr, "[%s] %s: %s\n", names[level], impl_->name.c_str(), text.c_str());
}

const std::string& Logger::name() const { return impl_->name; }

}  // namespace qorv::logging
