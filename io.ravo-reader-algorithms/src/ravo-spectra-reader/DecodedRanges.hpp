#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "qorv/algorithm/datastructures/dataframe/DataFrame.hpp"
#include "qorv/io/ravo/detail/FrameBlockCopy.hpp"
#include "qorv/io/ravo/detail/IntensityScale.hpp"

namespace qorv::io::ravo {
class OvdReader;
}

namespace qorv::io::algorithms {

using ScanFrame = qorv::algorithm::DataFrame<int, int>;

// Scan ranges decoded by the acquisition reader with its default normalisation, one after the
// other in one buffer, each in the reader's layout (the scans' peak counts, then per scan its
// indices and its intensities). The buffers are kept across clear(), so that a reader of many
// ranges stops allocating once it has held its largest set.
//
// Ranges of type 2 frames can instead be held as a copy of their frame's decompressed block,
// checked and sized by the reader but written later, by whichever thread takes the range: the
// write then costs the reading thread nothing.
class DecodedRanges {
  public:
    // Type 2 ranges of frames of at most this many decompressed bytes are held as copies when
    // asked for.
    static constexpr std::uint64_t kMaxCopiedFrameBytes = std::uint64_t{8} << 20;

    // Whether read() holds type 2 ranges as copies of their blocks.
    explicit DecodedRanges(bool copyFrameBlocks = false) : copyFrameBlocks_(copyFrameBlocks) {}

    void clear() {
        used_ = 0;
        ranges_.clear();
        copiesUsed_ = 0;
        copiedBytes_ = 0;
    }

    // Decodes scans [scanBegin, scanEnd) of `frameId` behind the ranges already held. The
    // reader's checks of the range and their errors hold for an empty range too; after an error
    // nothing is added.
    void read(ravo::OvdReader& reader, std::int64_t frameId, std::uint32_t scanBegin,
              std::uint32_t scanEnd);

    std::size_t size() const { return ranges_.size(); }
    // Range i in the reader's layout: the words held, or, for a range of a copied block, the
    // layout written into `scratch`. Any thread; one `scratch` per thread.
    const std::uint32_t* layout(std::size_t i, std::vector<std::uint32_t>& scratch) const;
    std::uint32_t numScans(std::size_t i) const { return ranges_[i].numScans; }
    // The bytes of range i's layout.
    std::uint64_t bytes(std::size_t i) const { return ranges_[i].bytes; }
    // The bytes all ranges and copies take.
    std::uint64_t bytes() const { return 4 * std::uint64_t{used_} + copiedBytes_; }

  private:
    static constexpr std::size_t kNoCopy = static_cast<std::size_t>(-1);
    struct Range {
        std::size_t offset;  // in words_, for a range held as words
        std::uint32_t numScans;
        std::uint64_t bytes;
        std::size_t copy;  // of copies_, or kNoCopy
        std::uint32_t scanBegin;
        ravo::detail::IntensityScale scale;
    };
    // Grows what it holds only, uninitialised: the reader writes every word that is read.
    void reserve(std::size_t words);
    // Makes the last copy the block of `frameId`; false when it is too large to copy.
    bool copyBlock(ravo::OvdReader& reader, std::int64_t frameId);

    bool copyFrameBlocks_;
    std::unique_ptr<std::uint32_t[]> words_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    std::vector<Range> ranges_;
    std::vector<ravo::detail::FrameBlockCopy> copies_;  // the first copiesUsed_ are held
    std::size_t copiesUsed_ = 0;
    std::int64_t copiedFrame_ = 0;  // of the last copy held
    std::uint64_t copiedBytes_ = 0;
};

// Writes the peaks with a non-zero intensity of a decoded range into `frame` (reset first), scan
// by scan, and returns the largest last index over its scans (0 when none has peaks). The data
// frame stores ints: indices beyond the int range become negative (and fall outside every
// profile), intensities beyond it saturate.
std::int64_t collectRange(const std::uint32_t* layout, std::uint32_t numScans, ScanFrame& frame);

}  // namespace qorv::io::algorithms
