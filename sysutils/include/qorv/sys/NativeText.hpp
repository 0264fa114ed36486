#pragma once

#include <string>

namespace qorv::sys {

// Which native code page a conversion targets. Linux has one native code set (that of the
// locale), so all three options convert alike; the values stay distinct for callers.
struct NativeEncodingOption {
    enum type : int { ANSI = 0, OEM = 1, FILE_APIS = 2 };
};

namespace details {
// Code-page identifier of an option: 0 (ANSI) for ANSI and FILE_APIS (file names always use the
// native code set), 1 (OEM) for OEM. Any other value raises a located std::runtime_error
// "Invalid native encoding option (ordinal value: N)".
int do_get_codepage(NativeEncodingOption::type option);
}  // namespace details

// UTF-16 text to the native code set (UTF-8 under a UTF-8 or the plain C locale). Characters the
// code set lacks become "?" (U+FFFD in UTF-8). Empty input gives "" without looking at the
// option; a failed conversion raises a located utf8::exception.
std::string utf16_to_native(const char16_t* begin, const char16_t* end,
                            NativeEncodingOption::type option);

// Zero-terminated UTF-8 text to the native code set through UTF-16. Malformed UTF-8 raises
// utfcpp's errors unchanged ("Invalid UTF-8", ...). A null text gives "".
std::string utf8_to_native(const char* text, NativeEncodingOption::type option);

}  // namespace qorv::sys
