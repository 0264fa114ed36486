#pragma once

#include <cstddef>
#include <cstdint>

namespace qorv::io::ravo::binary {

// Sizes read from a block file are never trusted: each one is checked against these bounds
// before anything is allocated for it.
inline constexpr std::uint32_t kMaxCompressedBlockSize = 0x40000000;
inline constexpr std::uint64_t kMaxDecompressedBlockSize = 0x40000000;
inline constexpr std::uint32_t kMaxScansPerFrame = 131072;
inline constexpr std::uint32_t kMaxCompressedScanSize = 0x10000;
inline constexpr std::uint32_t kMaxCompressedScanRangeSize = 0x40000000;

// Work buffers start empty and grow to what the largest block read needs; one that holds more
// than this many bytes is given back when a later block needs less than a kShrinkFactor-th of it.
inline constexpr std::size_t kKeptWorkBufferBytes = std::size_t{16} << 20;
inline constexpr std::size_t kShrinkFactor = 8;

// Block offset meaning "nothing loaded".
inline constexpr std::int64_t kNoBlockLoaded = -2;

}  // namespace qorv::io::ravo::binary
