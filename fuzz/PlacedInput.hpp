#pragma once

// The block targets keep one block reader for all inputs, as the library keeps one for all
// blocks of a file: a new reader per input would spend most of the time on its initial buffers.
// Each input is placed one byte further or nearer than the reader's previous one, so that the
// reader loads it anew instead of serving what it holds.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace qorv::fuzz {

struct PlacedInput {
    std::istringstream stream;
    std::int64_t offset;  // of the input's first byte in the stream
};

// `previous` is the offset of the reader's previous input, and becomes this one's.
inline PlacedInput placeAfter(std::int64_t& previous, const std::uint8_t* data, std::size_t size) {
    previous = 1 - previous;
    std::string bytes(static_cast<std::size_t>(previous), '\0');
    bytes.append(reinterpret_cast<const char*>(data), size);
    return {std::istringstream(bytes), previous};
}

}  // namespace qorv::fuzz
