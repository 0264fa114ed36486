#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "qorv/algorithm/datastructures/dataframe/DataFrame.hpp"

namespace qorv::io::ravo {
class OvdReader;
}

namespace qorv::io::algorithms {

using ScanFrame = qorv::algorithm::DataFrame<int, int>;

// Scan ranges decoded by the acquisition reader with its default normalisation, one after the
// other in one buffer, each in the reader's layout (the scans' peak counts, then per scan its
// indices and its intensities). The buffer is kept across clear(), so that a reader of many
// ranges stops allocating once it has held its largest set.
class DecodedRanges {
  public:
    void clear() {
        used_ = 0;
        ranges_.clear();
    }

    // Decodes scans [scanBegin, scanEnd) of `frameId` behind the ranges already held. The
    // reader's checks of the range and their errors hold for an empty range too; after an error
    // nothing is added.
    void read(ravo::OvdReader& reader, std::int64_t frameId, std::uint32_t scanBegin,
              std::uint32_t scanEnd);

    std::size_t size() const { return ranges_.size(); }
    // Range i in the reader's layout, and its number of scans.
    const std::uint32_t* layout(std::size_t i) const { return words_.get() + ranges_[i].offset; }
    std::uint32_t numScans(std::size_t i) const { return ranges_[i].numScans; }
    // The words range i takes.
    std::size_t words(std::size_t i) const {
        return (i + 1 < ranges_.size() ? ranges_[i + 1].offset : used_) - ranges_[i].offset;
    }
    // The bytes all ranges take.
    std::uint64_t bytes() const { return 4 * std::uint64_t{used_}; }

  private:
    struct Range {
        std::size_t offset;
        std::uint32_t numScans;
    };
    // Grows what it holds only, uninitialised: the reader writes every word that is read.
    void reserve(std::size_t words);

    std::unique_ptr<std::uint32_t[]> words_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    std::vector<Range> ranges_;
};

// Writes the peaks with a non-zero intensity of a decoded range into `frame` (reset first), scan
// by scan, and returns the largest last index over its scans (0 when none has peaks). The data
// frame stores ints: indices beyond the int range become negative (and fall outside every
// profile), intensities beyond it saturate.
std::int64_t collectRange(const std::uint32_t* layout, std::uint32_t numScans, ScanFrame& frame);

}  // namespace qorv::io::algorithms
