#pragma once

#include <exception>
#include <functional>
#include <string>

namespace qorv::algorithm::testing {

// The what() text of the `Error` that `action` throws, or "<no exception>".
template <class Error = std::exception>
std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "<no exception>";
}

}  // namespace qorv::algorithm::testing
