#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "qorv/io/ravo/detail/IntensityScale.hpp"

namespace qorv::io::ravo {
class OvdReader;
}

namespace qorv::io::ravo::detail {

// A copy of a loaded type 2 frame block (OvdReader::copyFrameBlock), which stays valid while the
// reader loads other frames: the decompressed frame and its scans' value ranges. The layouts of
// its scan ranges can then be written from it on any thread, the same bytes that readScanRange
// writes, while the reader goes on with other frames.
class FrameBlockCopy {
  public:
    // The decompressed frame, and the value range of scan `scan` < the frame's number of scans
    // (unchecked; both 0 for every scan of a frame without values).
    const std::vector<std::uint8_t>& data() const { return data_; }
    std::pair<std::uint32_t, std::uint32_t> entries(std::uint32_t scan) const {
        if (scanStarts_.empty()) {
            return {0, 0};
        }
        return {scanStarts_[scan], scanStarts_[scan + 1]};
    }

    // Writes the layout of scans [scanBegin, scanEnd) to `out`, as readScanRange writes it with
    // `scale`. The range must be one that readScanRange accepted for the frame (a size query
    // does), and `out` must hold the bytes it returned.
    void writeScans(std::uint32_t scanBegin, std::uint32_t scanEnd, const IntensityScale& scale,
                    std::uint8_t* out) const;

  private:
    friend class ravo::OvdReader;
    std::vector<std::uint8_t> data_;
    std::vector<std::uint32_t> scanStarts_;  // numScans + 1 entries; empty: no values
};

}  // namespace qorv::io::ravo::detail
