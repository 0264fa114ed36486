#pragma once

#include <cstdint>
#include <istream>
#include <utility>
#include <vector>

#include "qorv/io/ravo/detail/decompression/ZStdDeompressionHandler.hpp"

namespace qorv::io::ravo {

// Block reader of compression type 2 (one zstd frame per frame). Keeps the last decompressed
// frame and its scan starts until a block at another offset is loaded.
// Not thread safe; the stream position is part of its state.
class OvdFrameReader {
  public:
    OvdFrameReader();

    // Loads and decompresses the block at `offset` unless it is the loaded one. A negative offset
    // is a frame without scans. Raises CorruptFrameDataError(frame); afterwards nothing is loaded.
    void fill(std::istream& stream, std::int64_t frame, std::int64_t offset);

    // The decompressed frame (byte planes) with the value range [first, last) of one scan;
    // std::invalid_argument "Scan number [<scan>] out of range." when scan >= numScans().
    const std::vector<std::uint8_t>& get(std::uint32_t scan, std::uint32_t& first,
                                         std::uint32_t& last) const;

    std::uint32_t numScans() const { return numScans_; }
    // The decompressed frame, and the value range of scan `scan` < numScans() (unchecked; both
    // 0 for every scan of a frame without values).
    const std::vector<std::uint8_t>& data() const { return decompressed_; }
    std::pair<std::uint32_t, std::uint32_t> entries(std::uint32_t scan) const {
        if (scanStarts_.empty()) {
            return {0, 0};
        }
        return {scanStarts_[scan], scanStarts_[scan + 1]};
    }
    std::int64_t loadedOffset() const { return loadedOffset_; }

  private:
    struct BlockStart {
        std::uint32_t size;  // with header
        std::uint32_t numScans;
        std::size_t got;  // bytes of the block in compressed_, header included
    };
    // Reads the header of the block at `offset` with as many bytes after it as the last block
    // suggests into compressed_; checks the block's size against the limits and the file.
    BlockStart readBlockStart(std::istream& stream, std::int64_t frame, std::int64_t offset);
    // Reads the bytes of the block after the first `start.got` into compressed_.
    void readBlockRest(std::istream& stream, std::int64_t frame, const BlockStart& start);
    // Decompresses a block larger than its first read straight into decompressed_ while the rest
    // is read in pieces; false when that cannot be done (see the definition).
    bool decompressStreamed(std::istream& stream, const BlockStart& start);
    void buildScanStarts(std::int64_t frame, std::uint32_t numScans);

    std::vector<std::uint8_t> compressed_;
    std::vector<std::uint8_t> decompressed_;
    std::vector<std::uint32_t> scanStarts_;
    std::int64_t loadedOffset_;
    std::uint32_t numScans_ = 0;
    std::size_t lastBlockBytes_ = 0;
    binary::ZStdDeompressionHandler zstd_;
};

}  // namespace qorv::io::ravo
