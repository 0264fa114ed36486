#pragma once

#include <string>

namespace qorv::platform {

// Name of the code set of the calling thread's current locale (LC_CTYPE).
std::string nativeCodeset();

// Whether native text is UTF-8: a UTF-8 locale, or the plain C/POSIX locale of a host that never
// chose one (file names on Linux are UTF-8 bytes by convention).
bool nativeCodesetIsUtf8();

// Converts UTF-16 text to the code set named (an iconv name such as "ISO-8859-1"). Characters
// the code set cannot represent become "?"; unpaired surrogates count as such characters. False
// when no converter to the code set exists or the conversion fails; `out` is then unspecified.
bool utf16ToCodeset(const char16_t* begin, const char16_t* end, const std::string& codeset,
                    std::string& out);

// Converts UTF-16 text to the native code set, as utf16ToCodeset does; UTF-8 output carries
// U+FFFD for an unpaired surrogate.
bool utf16ToNative(const char16_t* begin, const char16_t* end, std::string& native);

}  // namespace qorv::platform
