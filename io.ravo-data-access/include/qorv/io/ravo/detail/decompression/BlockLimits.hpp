#pragma once

#include <cstdint>

namespace qorv::io::ravo::binary {

// Sizes read from a block file are never trusted: each one is checked against these bounds
// before anything is allocated for it.
inline constexpr std::uint32_t kMaxCompressedBlockSize = 0x40000000;
inline constexpr std::uint64_t kMaxDecompressedBlockSize = 0x40000000;
inline constexpr std::uint32_t kMaxScansPerFrame = 131072;
inline constexpr std::uint32_t kMaxCompressedScanSize = 0x10000;
inline constexpr std::uint32_t kMaxCompressedScanRangeSize = 0x40000000;

// Initial buffer sizes; buffers keep their largest size afterwards.
inline constexpr std::size_t kInitialCompressedBufferSize = 10000000;
inline constexpr std::size_t kInitialDecompressedFrameBufferSize = 20000000;
inline constexpr std::size_t kInitialSpectrumBufferSize = 2000000;

// Block offset meaning "nothing loaded".
inline constexpr std::int64_t kNoBlockLoaded = -2;

}  // namespace qorv::io::ravo::binary
