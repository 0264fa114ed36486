#include "qorv/sys/Environment.hpp"

#include <mutex>
#include <stdexcept>

#include <utf8.h>
#include <boost/locale/encoding_utf.hpp>

#include "qorv/diag/Raise.hpp"
#include "qorv/platform/Environment.hpp"

namespace qorv::sys::utf8 {
namespace {
std::mutex environmentLock;
}  // namespace

std::optional<std::string> getenvvar(const std::string& name) {
    std::lock_guard<std::mutex> guard(environmentLock);
    // Strict: rejects overlong forms, encoded surrogates and code points above U+10FFFF.
    if (!::utf8::is_valid(name.begin(), name.end())) {
        QORV_RAISE_LOCATED(
            std::runtime_error("Reading the environment variable \"" + name + "\" failed"));
    }
    std::optional<std::string> value = platform::environmentValue(name);
    if (!value) {
        return std::nullopt;
    }
    // Values are bytes on Linux; this lookup promises UTF-8.
    return boost::locale::conv::utf_to_utf<char>(*value, boost::locale::conv::stop);
}

}  // namespace qorv::sys::utf8
