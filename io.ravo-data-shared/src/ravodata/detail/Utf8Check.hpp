#pragma once

namespace qorv::ravodata::detail {

// Validates a zero-terminated UTF-8 text (RFC 3629: shortest form, at most U+10FFFF, no
// surrogates). A null text passes. At the first invalid sequence: std::runtime_error
// "Invalid UTF-8 code unit at index <offset>: <0x first byte>".
void checkUtf8(const char* text);

}  // namespace qorv::ravodata::detail
