#pragma once

// The frame of every export: check the arguments, call the C++ code, translate the outcome.
// Nothing thrown inside ever reaches the host.

#include <exception>

#include "LastError.hpp"

namespace qorv::ravodata::detail {

struct FrameFamily {
    static constexpr const char* loggerName = "qorv.io.ravodata_dll";
};
struct SpectrumFamily {
    static constexpr const char* loggerName = "qorv.io.ovsdata_dll";
};

// Logs the error's diagnostic text (location, stack trace) at DEBUG on the family's logger and
// stores its message as the thread's last error of the family. Never throws.
void storeLastError(const char* loggerName, void (*store)(const char*),
                    const std::exception& error) noexcept;
// The same for an exception that is no std::exception.
void storeUnknownError(const char* loggerName, void (*store)(const char*)) noexcept;

// Runs `body`; any exception becomes the family's last error and the result `failure`.
template <class Family, class Result, class Body>
Result guarded(Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& error) {
        storeLastError(Family::loggerName, &LastError<Family>::store, error);
    } catch (...) {
        storeUnknownError(Family::loggerName, &LastError<Family>::store);
    }
    return failure;
}

}  // namespace qorv::ravodata::detail
