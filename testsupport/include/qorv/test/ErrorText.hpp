#pragma once

#include <exception>
#include <string>

namespace qorv::test {

// What errorText gives when the call throws nothing.
inline const std::string kNoError = "<no error>";

// The what() text of the `Error` that `call` throws, or kNoError; other exceptions pass on.
template <class Error = std::exception, class Call>
std::string errorText(Call&& call) {
    try {
        call();
    } catch (const Error& e) {
        return e.what();
    }
    return kNoError;
}

// As above, and hands the caught error to `inspect` first (to check its kind, say).
template <class Error = std::exception, class Call, class Inspect>
std::string errorText(Call&& call, Inspect&& inspect) {
    try {
        call();
    } catch (const Error& e) {
        inspect(e);
        return e.what();
    }
    return kNoError;
}

}  // namespace qorv::test
