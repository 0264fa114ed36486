/*
 * Changes an environment variable for a scope and puts the earlier state back on destruction, be
 * it a value or no variable at all; a null value unsets it.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace qorv::test {

// Sets or unsets one environment variable for the lifetime of the guard.
class EnvironmentGuard {
  public:
    EnvironmentGuard(std::string name, const char* value) : name_(std::move(name)) {
        // Copied at once, because the setenv or unsetenv below may invalidate the pointer from
        // getenv.
        if (const char* old = std::getenv(name_.c_str())) {
            saved_ = old;
        }
        if (value != nullptr) {
            ::setenv(name_.c_str(), value, 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
    ~EnvironmentGuard() {
        if (saved_) {
            ::setenv(name_.c_str(), saved_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

  private:
    std::string name_;
    // Empty when the variable was not set, which differs from being set to "".
    std::optional<std::string> saved_;
};

}  // namespace qorv::test
