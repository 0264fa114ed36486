#pragma once

#include <exception>
#include <string>

#include <boost/exception/exception.hpp>
#include <boost/exception/get_error_info.hpp>

#include "qorv/diag/StackTrace.hpp"
#include "qorv/test/ErrorText.hpp"

namespace qorv::test {

// Raised with location (function, file, line).
inline bool isLocated(const std::exception& error) {
    return dynamic_cast<const boost::exception*>(&error) != nullptr;
}

// Raised with location and stack trace.
inline bool isTraced(const std::exception& error) {
    const auto* located = dynamic_cast<const boost::exception*>(&error);
    return located != nullptr && boost::get_error_info<diag::StackTraceInfo>(*located) != nullptr;
}

// errorText of an error that must carry a stack trace; one without gets " [not traced]" added,
// so that a comparison with the expected text fails and says why.
template <class Error = std::exception, class Call>
std::string tracedErrorText(Call&& call) {
    bool traced = true;
    std::string text = errorText<Error>(call, [&](const Error& e) { traced = isTraced(e); });
    return traced ? text : text + " [not traced]";
}

// errorText of an error that must be thrown plain (without location); one with location gets
// " [located]" added.
template <class Error = std::exception, class Call>
std::string plainErrorText(Call&& call) {
    bool plain = true;
    std::string text = errorText<Error>(call, [&](const Error& e) { plain = !isLocated(e); });
    return plain ? text : text + " [located]";
}

}  // namespace qorv::test
