#include "Utf8Check.hpp"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <utf8.h>

namespace qorv::ravodata::detail {

namespace {

[[noreturn]] void raiseInvalid(std::uint64_t offset, unsigned char byte) {
    // snprintf rather than a stream: error texts never touch the shared locale's caches.
    char text[80];
    std::snprintf(text, sizeof text, "Invalid UTF-8 code unit at index %" PRIu64 ": %#x", offset,
                  static_cast<unsigned int>(byte));
    throw std::runtime_error(text);
}

}  // namespace

void checkUtf8(const char* text) {
    if (text == nullptr) {
        return;
    }
    const char* end = text + std::strlen(text);
    // utfcpp stops at the first byte of the first invalid sequence (a cut one included).
    const char* invalid = utf8::find_invalid(text, end);
    if (invalid != end) {
        raiseInvalid(static_cast<std::uint64_t>(invalid - text),
                     static_cast<unsigned char>(*invalid));
    }
}

}  // namespace qorv::ravodata::detail
