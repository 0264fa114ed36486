/*
 * Passes a scan range to the RLE2 decoder with two destinations in one buffer: 4 bytes per scan
 * first, the remaining output directly behind.
 */
#include "qorv/io/ravo/detail/FrameBlockCopy.hpp"

#include "qorv/io/ravo/detail/decompression/Rle2Decoding.hpp"

namespace qorv::io::ravo::detail {

void FrameBlockCopy::writeScans(std::uint32_t scanBegin, std::uint32_t scanEnd,
                                const IntensityScale& scale, std::uint8_t* out) const {
    decoding::writeRLE2ScanRun(*this, scanBegin, scanEnd, out,
                               out + 4 * std::size_t{scanEnd - scanBegin}, scale);
}

}  // namespace qorv::io::ravo::detail
