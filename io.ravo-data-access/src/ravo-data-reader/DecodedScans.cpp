/*
 * Holds decoded peaks in growing buffers, one per run, and copies any part of the range out again.
 * A range is built in a fixed order: start, then run for each run, then prepareScan, finishScan
 * and setPeaks for each scan, and complete at the end. Only complete computes the start positions
 * that bytes, valuesBefore and copyTo rely on. The counts are kept apart from the runs, so the
 * number given to setPeaks must equal the one given to finishScan.
 */
#include "DecodedScans.hpp"

#include <algorithm>
#include <cstring>

#include "qorv/io/ravo/detail/decompression/BlockLimits.hpp"

namespace qorv::io::ravo::detail {

namespace {
constexpr std::size_t kKeptValues = binary::kKeptWorkBufferBytes / 4;
}

// `capacity` must be at least used_, since all values in use are copied. Pointers handed out by
// prepareScan or values are invalid afterwards.
void DecodedScanRun::reallocate(std::size_t capacity) {
    std::unique_ptr<std::uint32_t[]> moved(new std::uint32_t[capacity]);
    if (used_ != 0) {
        std::memcpy(moved.get(), values_.get(), 4 * used_);
    }
    values_ = std::move(moved);
    capacity_ = capacity;
}

void DecodedScanRun::reserve(std::size_t values) {
    if (values > capacity_) {
        // At least doubling keeps the copying small over many scans: with a capacity of 1000, a
        // need of 1001 gives 2000 and a need of 5000 gives 5000.
        reallocate(std::max(values, 2 * capacity_));
    }
}

std::uint32_t* DecodedScanRun::prepareScan(std::size_t maxPeaks) {
    reserve(used_ + 2 * maxPeaks);
    preparedPeaks_ = maxPeaks;
    return values_.get() + used_;
}

void DecodedScanRun::finishScan(std::size_t peaks) {
    // The intensities were written after room for every possible index; in the layout they
    // follow the indices directly.
    std::uint32_t* indices = values_.get() + used_;
    // With room for 10 peaks and 8 found, the intensities move from positions 10-17 to 8-15. The
    // two ranges overlap, hence memmove.
    if (peaks != 0 && peaks != preparedPeaks_) {
        std::memmove(indices + peaks, indices + preparedPeaks_, 4 * peaks);
    }
    used_ += 2 * peaks;
}

void DecodedScanRun::release() {
    used_ = 0;
    if (capacity_ > kKeptValues) {
        values_.reset();
        capacity_ = 0;
    }
}

void DecodedScanRun::fit() {
    // Once a far larger range was held, its memory goes back.
    if (capacity_ > kKeptValues && used_ < capacity_ / binary::kShrinkFactor) {
        reallocate(std::max<std::size_t>(used_, 1));
    }
}

std::uint64_t DecodedScans::bytes(std::uint32_t begin, std::uint32_t end) const {
    // One 4-byte count per scan plus the body: two scans with 3 and 1 peaks take 4 * (2 + 8) = 40
    // bytes.
    return 4 * (std::uint64_t{end - begin} + (valuesBefore(end) - valuesBefore(begin)));
}

void DecodedScans::copyTo(std::uint32_t begin, std::uint32_t end, std::uint8_t* counts,
                          std::uint8_t* body, const IntensityScale& scale) const {
    std::memcpy(counts, counts_.data() + (begin - begin_), 4 * std::size_t{end - begin});
    const bool identity = scale.isIdentity();
    // Each pass copies the part of the request that lies in one run, then moves `begin` to the end
    // of that part, so a request may start and end in the middle of runs.
    for (std::size_t k = 0; k < runCount_ && begin < end; ++k) {
        const std::uint32_t runEnd = k + 1 < runCount_ ? runFirst_[k + 1] : end_;
        if (runEnd <= begin) {
            continue;
        }
        const std::uint32_t last = std::min(end, runEnd);
        // Start positions count from the beginning of the whole range, whereas a run's buffer
        // starts at its own first scan; the difference gives the offset within the run.
        const std::uint32_t* values =
            runs_[k].values() + (valuesBefore(begin) - valuesBefore(runFirst_[k]));
        const std::size_t count = valuesBefore(last) - valuesBefore(begin);
        if (identity) {
            if (count != 0) {
                std::memcpy(body, values, 4 * count);
            }
        } else {
            copyScaledScans(values, counts_.data() + (begin - begin_), last - begin, body, scale);
        }
        body += 4 * count;
        begin = last;
    }
}

void DecodedScans::start(std::int64_t blockOffset, std::uint32_t begin, std::uint32_t end,
                         std::size_t runs) {
    complete_ = false;
    blockOffset_ = blockOffset;
    begin_ = begin;
    end_ = end;
    // Resizing leaves counts of an earlier range in place, so setPeaks is needed for every scan,
    // including those without peaks.
    counts_.resize(end - begin);
    if (runs_.size() < runs) {
        runs_.resize(runs);
        runFirst_.resize(runs);
    }
    runCount_ = runs;
    for (std::size_t k = 0; k < runs; ++k) {
        runs_[k].clear();
        runFirst_[k] = begin;
    }
    // Runs that this range does not use keep only what small runs keep.
    for (std::size_t k = runs; k < runs_.size(); ++k) {
        runs_[k].release();
    }
}

DecodedScanRun& DecodedScans::run(std::size_t k, std::uint32_t first) {
    runFirst_[k] = first;
    return runs_[k];
}

void DecodedScans::complete() {
    // Counts of 3, 0 and 2 give starts 0, 6, 6 and 10. The extra last entry lets valuesBefore
    // accept the end of the range.
    starts_.resize(counts_.size() + 1);
    std::uint64_t start = 0;
    for (std::size_t scan = 0; scan < counts_.size(); ++scan) {
        starts_[scan] = start;
        start += 2 * std::uint64_t{counts_[scan]};
    }
    starts_[counts_.size()] = start;
    for (std::size_t k = 0; k < runCount_; ++k) {
        runs_[k].fit();
    }
    complete_ = true;
}

void DecodedScans::drop() {
    complete_ = false;
    blockOffset_ = -1;
    for (std::size_t k = 0; k < runCount_; ++k) {
        runs_[k].release();
    }
    runCount_ = 0;
}

}  // namespace qorv::io::ravo::detail
