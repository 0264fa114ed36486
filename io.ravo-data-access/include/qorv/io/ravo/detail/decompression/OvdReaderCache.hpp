#pragma once

#include <cstdint>
#include <istream>
#include <utility>
#include <vector>

#include "qorv/io/ravo/detail/decompression/OvdFrameHeader.hpp"

namespace qorv::io::ravo {

// Block reader of compression type 1 (one LZF stream per scan). Holds the compressed bytes of one
// scan range of one block, read with one seek and one read, and that block's header.
// Not thread safe; the stream position is part of its state.
class OvdReaderCache {
  public:
    OvdReaderCache();

    // Single-scan form: holds scan [scan, scan + 1); at most kMaxCompressedScanSize bytes; errors
    // are CorruptScanDataError(frame, scan).
    void fill(std::istream& stream, std::int64_t frame, std::int64_t offset, std::uint32_t scan);
    // Range form: holds [scanBegin, scanEnd) (nothing is read when the range held already
    // covers it); at most kMaxCompressedScanRangeSize bytes; errors are
    // CorruptFrameDataError(frame). std::invalid_argument when scanEnd < scanBegin.
    void fill(std::istream& stream, std::int64_t frame, std::int64_t offset,
              std::uint32_t scanBegin, std::uint32_t scanEnd);

    bool contains(std::int64_t offset, std::uint32_t scan) const;

    // The compressed bytes of a scan of the loaded header: (nullptr, 0) for an empty scan;
    // otherwise the scan must be held.
    std::pair<const std::uint8_t*, std::uint32_t> get(std::uint32_t scan) const;

    const OvdFrameHeader& header() const { return header_; }

  private:
    void ensureFrameHeaderLoaded(std::istream& stream, std::int64_t frame, std::int64_t offset);
    template <class Raise>
    void load(std::istream& stream, std::int64_t frame, std::int64_t offset,
              std::uint32_t scanBegin, std::uint32_t scanEnd, std::uint32_t limit,
              const Raise& raise);

    std::vector<std::uint8_t> buffer_;
    std::int64_t heldOffset_ = -1;
    std::uint32_t heldBegin_ = 0;
    std::uint32_t heldEnd_ = 0;
    std::uint64_t bufferStart_ = 0;
    OvdFrameHeader header_;
};

}  // namespace qorv::io::ravo
