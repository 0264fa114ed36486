#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "qorv/io/ravo/detail/IntensityScale.hpp"

namespace qorv::io::ravo::detail {

// Decoded type 1 scans of one range of one block, laid out as readScanRange returns them but
// with the intensities as stored: a later read of the range, or of a part of it, under any
// normalisation, is a copy. Built scan by scan; holds nothing usable until complete.
class DecodedScans {
  public:
    // Whether the complete scans [begin, end) of the block at `blockOffset` are held.
    bool holds(std::int64_t blockOffset, std::uint32_t begin, std::uint32_t end) const {
        return complete_ && blockOffset == blockOffset_ && begin_ <= begin && end <= end_;
    }
    // Of held scans: the size of their layout in bytes, and the layout written to `out` with the
    // intensities scaled.
    std::uint64_t bytes(std::uint32_t begin, std::uint32_t end) const;
    void copyTo(std::uint32_t begin, std::uint32_t end, std::uint8_t* out,
                const IntensityScale& scale) const;

    // Starts holding the scans of the block at `blockOffset` from scan `begin`; nothing is held
    // meanwhile.
    void start(std::int64_t blockOffset, std::uint32_t begin);
    // Room for the next scan's peaks, at most `maxPeaks`: its indices go to the returned values,
    // its intensities to the maxPeaks values after them; finishScan then takes `peaks` of each.
    std::uint32_t* prepareScan(std::size_t maxPeaks);
    void finishScan(std::size_t peaks);
    // The scans started are all there, up to `end`.
    void complete(std::uint32_t end);
    // Holds nothing; a large buffer is given back.
    void drop();

    // Bytes of the peaks held so far.
    std::uint64_t heldBytes() const { return 4 * std::uint64_t{used_}; }

  private:
    void reserve(std::size_t values);

    std::int64_t blockOffset_ = -1;
    std::uint32_t begin_ = 0;
    std::uint32_t end_ = 0;
    bool complete_ = false;
    std::vector<std::uint32_t> counts_;
    // Where each scan's indices start in values_, and one past the last scan.
    std::vector<std::size_t> starts_;
    // Per scan its indices, then its intensities; default-initialised, so that growing costs no
    // zero-filling.
    std::unique_ptr<std::uint32_t[]> values_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    std::size_t preparedPeaks_ = 0;
};

}  // namespace qorv::io::ravo::detail
