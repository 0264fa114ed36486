#pragma once

#include <cstdint>
#include <string>

#include <boost/optional.hpp>

namespace qorv::logging::impl {

// A size text such as "1024000", "500K", "10 MB" or " 2 GiB ": a non-negative decimal number,
// optionally a unit letter (B, K/k, M, G, T, E, Z, Y: powers of 1024), an optional "i" and an
// optional "B", with blanks around. None for anything else, including sizes beyond 64 bits.
boost::optional<std::int64_t> parseFileSize(const std::string& text);

}  // namespace qorv::logging::impl
