#pragma once

#include <exception>

#include <boost/exception/get_error_info.hpp>

#include "qorv/diag/StackTrace.hpp"

namespace qorv::calibration::testing {

// Raised with location and stack trace.
inline bool isTraced(const std::exception& error) {
    const auto* located = dynamic_cast<const boost::exception*>(&error);
    return located != nullptr && boost::get_error_info<diag::StackTraceInfo>(*located) != nullptr;
}

// Raised as it is, without location.
inline bool isPlain(const std::exception& error) {
    return dynamic_cast<const boost::exception*>(&error) == nullptr;
}

}  // namespace qorv::calibration::testing
