#pragma once

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "qorv/diag/Raise.hpp"

namespace qorv::algorithm {

// The peaks of a sequence of scans in two flat arrays with an offset table, written scan by
// scan: startWriteScan(n) reserves room for n entries, the writer copies them to the returned
// positions and commitScan() closes the scan. reset() forgets the scans and keeps the storage,
// so a data frame reused for many scan ranges stops allocating once it has seen the largest.
template <class Index, class Intensity>
class DataFrame {
  public:
    DataFrame(std::uint64_t scanCapacity, std::uint64_t entryCapacity, bool allowReallocation)
        : indices_(entryCapacity),
          intensities_(entryCapacity),
          scanOffsets_(scanCapacity + 1, 0),
          scanCapacity_(scanCapacity),
          entryCapacity_(entryCapacity),
          allowReallocation_(allowReallocation) {}

    void reset() {
        numScans_ = 0;
        pendingEntries_ = 0;
        scanOffsets_[0] = 0;
    }

    // Positions in indices and intensities for the next scan's n entries, valid until the next
    // startWriteScan. Growth without allowReallocation: std::runtime_error "reallocation of
    // dataframe not allowed" (the data frame is unchanged).
    std::pair<Index*, Intensity*> startWriteScan(std::uint64_t n) {
        if (numScans_ >= scanCapacity_) {
            requireReallocation();
            scanCapacity_ = numScans_ + 1;
            scanOffsets_.resize(scanCapacity_ + 1);
        }
        const std::uint64_t needed = scanOffsets_[numScans_] - scanOffsets_[0] + n;
        if (needed > entryCapacity_) {
            requireReallocation();
            entryCapacity_ = needed;
            indices_.resize(entryCapacity_);
            intensities_.resize(entryCapacity_);
        }
        pendingEntries_ = n;
        const std::uint64_t at = scanOffsets_[numScans_];
        return {indices_.data() + at, intensities_.data() + at};
    }

    // Closes the scan opened by the last startWriteScan with the entries it reserved.
    void commitScan() { commitScan(pendingEntries_); }
    // Closes it with only the first `written` of them (at most as many as were reserved), for a
    // writer that leaves some out.
    void commitScan(std::uint64_t written) {
        scanOffsets_[numScans_ + 1] =
            scanOffsets_[numScans_] + (written < pendingEntries_ ? written : pendingEntries_);
        ++numScans_;
        pendingEntries_ = 0;
    }

    // std::out_of_range "DataFrame::testScanRange(size_t idx): index is out of range" unless
    // idx < numScans().
    void testScanRange(std::uint64_t idx) const {
        if (idx >= numScans_) {
            QORV_RAISE_TRACED(
                std::out_of_range("DataFrame::testScanRange(size_t idx): index is out of range"));
        }
    }

    std::uint64_t scanSize(std::uint64_t idx) const {
        testScanRange(idx);
        return scanOffsets_[idx + 1] - scanOffsets_[idx];
    }
    const Index* scanIndices(std::uint64_t idx) const {
        testScanRange(idx);
        return indices_.data() + scanOffsets_[idx];
    }
    const Intensity* scanIntensities(std::uint64_t idx) const {
        testScanRange(idx);
        return intensities_.data() + scanOffsets_[idx];
    }

    std::uint64_t numScans() const { return numScans_; }
    std::uint64_t scanCapacity() const { return scanCapacity_; }
    std::uint64_t entryCapacity() const { return entryCapacity_; }

  private:
    void requireReallocation() const {
        if (!allowReallocation_) {
            QORV_RAISE_TRACED(std::runtime_error("reallocation of dataframe not allowed"));
        }
    }

    std::vector<Index> indices_;
    std::vector<Intensity> intensities_;
    std::vector<std::uint64_t> scanOffsets_;
    std::uint64_t scanCapacity_;
    std::uint64_t entryCapacity_;
    std::uint64_t numScans_ = 0;
    std::uint64_t pendingEntries_ = 0;
    bool allowReallocation_;
};

}  // namespace qorv::algorithm
