#pragma once

#include <exception>
#include <functional>
#include <string>

#include <boost/exception/get_error_info.hpp>

#include "qorv/diag/StackTrace.hpp"

namespace qorv::calibration::ravo::testing {

// What an action throws as std::exception: its text and whether it carries a stack trace.
struct Thrown {
    std::string text = "<no exception>";
    bool traced = false;
};

template <class Error = std::exception>
Thrown thrownBy(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        const auto* located = dynamic_cast<const boost::exception*>(&error);
        return {error.what(), located != nullptr &&
                                  boost::get_error_info<diag::StackTraceInfo>(*located) != nullptr};
    }
    return {};
}

}  // namespace qorv::calibration::ravo::testing
