#pragma once

#include <cstdint>
#include <istream>
#include <utility>
#include <vector>

namespace qorv::io::ravo {

// The header of a per-scan (type 1) block: a word that is kept but not used, the number of scans
// and numScans + 1 scan offsets relative to the block start.
class OvdFrameHeader {
  public:
    // Reads the header at the stream's current position, which is `offset`. Counts as loaded only
    // once it was read completely and its offsets ascend, so a failed read never leaves a half
    // header behind. Raises CorruptFrameDataError(frame). A header of as many scans as the one
    // read before (as the frames of an acquisition mostly have) takes one read, others two.
    void initFromStream(std::int64_t frame, std::int64_t offset, std::istream& stream);

    // Absolute file offset and compressed size of one scan; std::invalid_argument
    // "Scan number out of range." when scan is not below the number of scans.
    std::pair<std::uint64_t, std::uint32_t> getScanStartOffset(std::uint32_t scan) const;

    std::int64_t frameId() const { return frameId_; }
    std::int64_t blockOffset() const { return blockOffset_; }
    std::uint32_t firstWord() const { return firstWord_; }
    std::uint32_t numScans() const {
        return scanOffsets_.empty() ? 0 : static_cast<std::uint32_t>(scanOffsets_.size() - 1);
    }

  private:
    // Reads the two words and the offsets at once, supposing the number of scans read last;
    // false, with the stream back at `offset`, when the block has another number.
    bool readLikeTheLast(std::int64_t offset, std::istream& stream);

    std::int64_t frameId_ = -1;
    std::int64_t blockOffset_ = -1;
    std::uint32_t firstWord_ = 0;
    std::vector<std::uint32_t> scanOffsets_;
    std::uint32_t lastNumScans_ = 0;
    std::vector<std::uint32_t> words_;  // the words of readLikeTheLast
};

}  // namespace qorv::io::ravo
