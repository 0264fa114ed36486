#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "qorv/io/ravo/detail/decompression/ZStdDeompressionHandler.hpp"

namespace qorv::io::ravo::binary {

// "<prefix><position>. Error flags: good: g, eof e, fail f, bad b" for seek failures.
std::string describeStreamState(const char* prefix, std::istream& stream);

// Bytes between the stream's position and its end, or -1 when the stream cannot tell. Lets the
// readers reject a size larger than the file before they allocate for it (through hasBytes,
// which asks a PositionedFile without seeking).
std::int64_t remainingBytes(std::istream& stream);

// Seeks to `offset`, clearing any earlier error state first. Raises CorruptFrameDataError(id)
// when the stream cannot go there.
void seekToBlock(std::istream& stream, std::int64_t offset, std::int64_t id);

// Seeks to `offset` (clearing any earlier error state first) and reads the N little-endian
// header words of a block; leaves the stream just after them. Raises CorruptFrameDataError(id).
// Instantiated for N = 2.
template <std::size_t N>
std::array<std::uint32_t, N> readBlockHeader(std::istream& stream, std::int64_t offset,
                                             std::int64_t id);

// Gives a work buffer `size` bytes: it grows as needed (new bytes zero), and a large one that
// would now be mostly unused is replaced by one of the size asked for, so that one large block
// does not keep its memory with the reader until it is closed.
void resizeWorkBuffer(std::vector<std::uint8_t>& buffer, std::size_t size);

// The same shrink rule for a buffer of which only the first `used` bytes matter: a large one
// that would now be mostly unused is replaced by a copy of those bytes.
void shrinkWorkBuffer(std::vector<std::uint8_t>& buffer, std::size_t used);

// Reads `size` bytes from the current position into `compressed` and decompresses the one zstd
// frame they hold into `output`, whose size becomes the frame's recorded content size. Raises
// CorruptFrameDataError(id) when the bytes are missing, the content size is unknown, above
// kMaxDecompressedBlockSize or above what the frame's blocks can produce (so a short block
// claiming a large size allocates nothing), or the frame does not decompress to exactly that
// size.
void readAndDecompress(std::uint32_t size, std::int64_t id, std::istream& stream,
                       const ZStdDeompressionHandler& handler,
                       std::vector<std::uint8_t>& compressed, std::vector<std::uint8_t>& output);

// The decompression half of readAndDecompress, for bytes already in memory.
void decompressBlock(const std::uint8_t* data, std::size_t size, std::int64_t id,
                     const ZStdDeompressionHandler& handler, std::vector<std::uint8_t>& output);

}  // namespace qorv::io::ravo::binary
