#pragma once

#include <stdexcept>

namespace qorv::io::uimf {

// The LZF decompressor met a corrupt input stream.
struct InvalidInputStream : std::invalid_argument {
    InvalidInputStream() : std::invalid_argument("Invalid input stream") {}
};

}  // namespace qorv::io::uimf
