#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "qorv/io/ravo/detail/IntensityScale.hpp"

namespace qorv::io::ravo::detail {

// The peaks of a run of consecutive decoded scans: per scan its indices, then its intensities.
// Built scan by scan by one thread; the memory stays for the next run.
class DecodedScanRun {
  public:
    // Room for the next scan's peaks, at most `maxPeaks`: its indices go to the returned values,
    // its intensities to the maxPeaks values after them; finishScan then takes `peaks` of each.
    std::uint32_t* prepareScan(std::size_t maxPeaks);
    void finishScan(std::size_t peaks);
    // Holds no scan; the memory stays for the next run.
    void clear() { used_ = 0; }
    // Holds no scan; memory beyond what is kept for small runs is given back.
    void release();
    // Gives back all memory beyond what is held.
    void fit();

    const std::uint32_t* values() const { return values_.get(); }
    // Bytes of the peaks held, and of the memory taken.
    std::uint64_t heldBytes() const { return 4 * std::uint64_t{used_}; }
    std::uint64_t capacityBytes() const { return 4 * std::uint64_t{capacity_}; }

  private:
    void reserve(std::size_t values);
    void reallocate(std::size_t capacity);

    // Default-initialised, so that growing costs no zero-filling.
    std::unique_ptr<std::uint32_t[]> values_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    std::size_t preparedPeaks_ = 0;
};

// Decoded type 1 scans of one range of one block, laid out as readScanRange returns them but
// with the intensities as stored: a later read of the range, or of a part of it, under any
// normalisation, is a copy. The range is decoded in one or more runs of consecutive scans (one
// per worker thread); holds nothing usable until complete.
class DecodedScans {
  public:
    // Whether the complete scans [begin, end) of the block at `blockOffset` are held.
    bool holds(std::int64_t blockOffset, std::uint32_t begin, std::uint32_t end) const {
        return complete_ && blockOffset == blockOffset_ && begin_ <= begin && end <= end_;
    }
    // Of held scans: the size of their layout in bytes; the number of body values (indices and
    // intensities) of the scans before `scan` in the held range.
    std::uint64_t bytes(std::uint32_t begin, std::uint32_t end) const;
    std::uint64_t valuesBefore(std::uint32_t scan) const { return starts_[scan - begin_]; }
    // Writes the peak counts of held scans [begin, end) to `counts` and their peaks, with the
    // intensities scaled, to `body`.
    void copyTo(std::uint32_t begin, std::uint32_t end, std::uint8_t* counts, std::uint8_t* body,
                const IntensityScale& scale) const;

    // Starts decoding scans [begin, end) of the block at `blockOffset` in `runs` runs, each
    // empty; nothing is held meanwhile.
    void start(std::int64_t blockOffset, std::uint32_t begin, std::uint32_t end, std::size_t runs);
    // Run `k`, which starts at scan `first` (run 0 at the range's first scan); its scans follow
    // in order, each with its peak count set.
    DecodedScanRun& run(std::size_t k, std::uint32_t first);
    void setPeaks(std::uint32_t scan, std::uint32_t peaks) { counts_[scan - begin_] = peaks; }
    // Every scan of the range is there. Once the runs took far more memory than the range holds
    // (after a far larger range), what is not held is given back.
    void complete();
    // Holds nothing; large buffers are given back.
    void drop();

    // Bytes of memory that the runs take.
    std::uint64_t capacityBytes() const;

  private:
    std::int64_t blockOffset_ = -1;
    std::uint32_t begin_ = 0;
    std::uint32_t end_ = 0;
    bool complete_ = false;
    std::vector<std::uint32_t> counts_;
    // Where each scan's peaks start in the layout's body, and one past the last scan.
    std::vector<std::uint64_t> starts_;
    std::vector<DecodedScanRun> runs_;
    std::vector<std::uint32_t> runFirst_;
    std::size_t runCount_ = 0;
};

}  // namespace qorv::io::ravo::detail
