#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "qorv/algorithm/datastructures/dataframe/DataFrame.hpp"
#include "qorv/algorithm/process-frames/SaturatingSum.hpp"

namespace qorv::algorithm {

// One summed value of a sparse profile at a position of its window.
struct SparseEntry {
    std::uint32_t position;  // index - offset
    std::int32_t value;
};

// The sums of a FullProfileProjector<int> kept as its non-zero positions only: the same window,
// the same entries ignored, the same saturating sums, without the dense array. A summed MS/MS
// profile spans hundreds of thousands of indices with only a few thousand values, and a dense
// array of that length costs a cache miss for nearly every value added or looked up.
//
// Positions are 32-bit: entries from 2^32 past the offset are ignored as if outside the window
// (a profile of int indices from offset 0 never reaches them).
class SparseProfile {
  public:
    // Moves the window; sums already there stay (those beyond a smaller size are dropped).
    void setParameters(std::uint64_t offset, std::uint64_t size);

    // Adds every entry of every written scan; entries outside the window are ignored.
    template <class Index, class Intensity>
    void project(const DataFrame<Index, Intensity>& frame) {
        static_assert(std::numeric_limits<Intensity>::lowest() >= kLowest &&
                          std::numeric_limits<Intensity>::max() <= kHighest,
                      "a single intensity must not need saturating");
        const std::uint64_t limit = size_ < kPositionLimit ? size_ : kPositionLimit;
        std::uint64_t total = 0;
        for (std::uint64_t scan = 0; scan < frame.numScans(); ++scan) {
            total += frame.scanSize(scan);
        }
        // Room for every entry at once; what falls outside the window is cut off at the end.
        const std::size_t first = entries_.size();
        entries_.resize(first + static_cast<std::size_t>(total));
        SparseEntry* out = entries_.data() + first;
        std::uint64_t largest = largest_;
        for (std::uint64_t scan = 0; scan < frame.numScans(); ++scan) {
            const std::uint64_t count = frame.scanSize(scan);
            const Index* indices = frame.scanIndices(scan);
            const Intensity* intensities = frame.scanIntensities(scan);
            for (std::uint64_t e = 0; e < count; ++e) {
                // An index below the offset wraps to a huge position, as in the dense projector.
                const std::uint64_t j =
                    static_cast<std::uint64_t>(static_cast<std::int64_t>(indices[e])) - offset_;
                if (j < limit) {
                    *out++ = {static_cast<std::uint32_t>(j),
                              static_cast<std::int32_t>(intensities[e])};
                    largest = j > largest ? j : largest;
                }
            }
        }
        largest_ = static_cast<std::uint32_t>(largest);
        entries_.resize(static_cast<std::size_t>(out - entries_.data()));
    }

    // The sums in ascending position, one entry per position that received a value (a sum may
    // be 0). Sorts and sums what was projected since the last call.
    const std::vector<SparseEntry>& entries();

    // Forgets every sum and moves the window to [0, 0); the storage stays.
    void clear();

    std::uint64_t offset() const { return offset_; }
    std::uint64_t size() const { return size_; }

  private:
    static constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::lowest();
    static constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
    static constexpr std::uint64_t kPositionLimit = std::uint64_t{1} << 32;

    std::uint64_t offset_ = 0;
    std::uint64_t size_ = 0;
    std::vector<SparseEntry> entries_;  // summed ones first, then the projected in their order
    std::vector<SparseEntry> spare_;    // the sort's second buffer
    std::size_t mergedCount_ = 0;       // entries_ below this are sorted and summed
    std::uint32_t largest_ = 0;         // no entry's position is larger
};

}  // namespace qorv::algorithm
