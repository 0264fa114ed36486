/*
 * Converts UTF-16 and UTF-8 text to the native code set. UTF-8 input is first widened to UTF-16
 * and then takes the same route, so both entry points share the option check and the handling of a
 * failed conversion.
 */
#include "qorv/sys/NativeText.hpp"

#include <cstring>
#include <iterator>
#include <stdexcept>

#include <utf8.h>

#include "qorv/diag/Raise.hpp"
#include "qorv/platform/NativeCodeset.hpp"

namespace qorv::sys {

namespace details {

int do_get_codepage(NativeEncodingOption::type option) {
    constexpr int kAnsiCodePage = 0;
    constexpr int kOemCodePage = 1;
    switch (option) {
        case NativeEncodingOption::ANSI:
            return kAnsiCodePage;
        case NativeEncodingOption::OEM:
            return kOemCodePage;
        case NativeEncodingOption::FILE_APIS:
            return kAnsiCodePage;
    }
    // The enum's underlying type is int, so a cast value such as 3 or -1 can get past the switch.
    QORV_RAISE_LOCATED(std::runtime_error("Invalid native encoding option (ordinal value: " +
                                          std::to_string(static_cast<int>(option)) + ")"));
}

}  // namespace details

std::string utf16_to_native(const char16_t* begin, const char16_t* end,
                            NativeEncodingOption::type option) {
    if (begin == end) {
        return {};
    }
    // Called for its check alone; the code page itself is not used.
    details::do_get_codepage(option);
    std::string native;
    if (!platform::utf16ToNative(begin, end, native)) {
        QORV_RAISE_LOCATED(::utf8::exception());
    }
    return native;
}

std::string utf8_to_native(const char* text, NativeEncodingOption::type option) {
    if (text == nullptr) {
        return {};
    }
    // Malformed UTF-8 throws while this is filled, so it is reported ahead of an invalid option.
    std::u16string wide;
    ::utf8::utf8to16(text, text + std::strlen(text), std::back_inserter(wide));
    return utf16_to_native(wide.data(), wide.data() + wide.size(), option);
}

}  // namespace qorv::sys
