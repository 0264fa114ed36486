#include "Utf8Check.hpp"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace qorv::ravodata::detail {

namespace {

[[noreturn]] void raiseInvalid(std::uint64_t offset, unsigned char byte) {
    // snprintf rather than a stream: error texts never touch the shared locale's caches.
    char text[80];
    std::snprintf(text, sizeof text, "Invalid UTF-8 code unit at index %" PRIu64 ": %#x", offset,
                  static_cast<unsigned int>(byte));
    throw std::runtime_error(text);
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

void checkUtf8(const char* text) {
    if (text == nullptr) {
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::uint64_t i = 0; bytes[i] != 0;) {
        const unsigned char lead = bytes[i];
        int length = 0;
        std::uint32_t codePoint = 0;
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, codePoint = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, codePoint = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, codePoint = lead & 0x07, minimum = 0x10000;
        } else {
            raiseInvalid(i, lead);
        }
        for (int k = 1; k < length; ++k) {
            // The terminating NUL is no continuation byte, so a cut sequence stops here.
            if (!isContinuation(bytes[i + k])) {
                raiseInvalid(i, lead);
            }
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
        }
        if (codePoint < minimum || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            raiseInvalid(i, lead);
        }
        i += static_cast<std::uint64_t>(length);
    }
}

}  // namespace qorv::ravodata::detail
