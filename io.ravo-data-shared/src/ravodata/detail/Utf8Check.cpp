#include "Utf8Check.hpp"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include <utf8.h>
#include <boost/format.hpp>

namespace qorv::ravodata::detail {

namespace {

[[noreturn]] void raiseInvalid(std::uint64_t offset, unsigned char byte) {
    throw std::runtime_error((boost::format("Invalid UTF-8 code unit at index %1%: %2$#x") %
                              offset % static_cast<unsigned int>(byte))
                                 .str());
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
