#pragma once

#include <exception>
#include <functional>
#include <string>

namespace qorv::testing {

// The what() text of the `Error` that `action` throws, or "<no exception>"; another exception
// passes on.
template <class Error = std::exception>
std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "<no exception>";
}

}  // namespace qorv::testing
