#pragma once

// Raising errors in one of the library's three kinds:
//   traced  - located (function, file, line) and carrying the thread's StackTrace;
//   located - function, file and line only;
//   plain   - thrown as it is (a plain `throw`).
// The message of the error is exactly the text given; location and trace show only in
// boost::diagnostic_information(). The raised object can be caught as its own type, as
// std::exception and as boost::exception, and is copyable into a std::exception_ptr.

#include <utility>

#include <boost/current_function.hpp>
#include <boost/exception/exception.hpp>
#include <boost/exception/info.hpp>
#include <boost/throw_exception.hpp>

#include "qorv/diag/StackTrace.hpp"

namespace qorv::diag {

template <class E>
[[noreturn]] void raiseLocated(const E& error, const char* function, const char* file, int line) {
    boost::wrapexcept<E> wrapped(error);
    wrapped << boost::throw_function(function) << boost::throw_file(file)
            << boost::throw_line(line);
    throw wrapped;
}

template <class E>
[[noreturn]] void raiseTraced(StackTrace trace, const E& error, const char* function,
                              const char* file, int line) {
    boost::wrapexcept<E> wrapped(error);
    wrapped << boost::throw_function(function) << boost::throw_file(file)
            << boost::throw_line(line) << StackTraceInfo(std::move(trace));
    throw wrapped;
}

}  // namespace qorv::diag

// QORV_RAISE_TRACED(std::runtime_error("text")): the trace is captured before the error exists.
#define QORV_RAISE_TRACED(...)                                                         \
    do {                                                                               \
        ::qorv::diag::StackTrace qorvRaiseTrace_;                                      \
        ::qorv::diag::raiseTraced(std::move(qorvRaiseTrace_), __VA_ARGS__,             \
                                  BOOST_CURRENT_FUNCTION, __FILE__, __LINE__);         \
    } while (false)

#define QORV_RAISE_LOCATED(...) \
    ::qorv::diag::raiseLocated(__VA_ARGS__, BOOST_CURRENT_FUNCTION, __FILE__, __LINE__)
