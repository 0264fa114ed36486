#pragma once

#include <cstdint>

namespace qorv::io::uimf {

// LZF-decompresses `in` into `out` and returns the number of bytes written: 0 when out is null,
// outLength is 0 or the output did not fit. std::invalid_argument for an empty input or lengths
// at or above 0xFFFFFFFF; InvalidInputStream for a corrupt stream.
std::uint64_t decompressLzf(const std::uint8_t* in, std::uint64_t inLength, std::uint8_t* out,
                            std::uint64_t outLength);

}  // namespace qorv::io::uimf
