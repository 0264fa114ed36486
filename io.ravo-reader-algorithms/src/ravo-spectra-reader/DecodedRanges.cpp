/*
 * Collects scan ranges for later summing, either decoded at once into one word buffer or kept as a
 * copy of the frame's block. read() adds one Range entry per successful call, layout() hands back
 * the words of an entry and writes them first if only a copy is held, and collectRange() turns
 * such words into a data frame without empty peaks. A pointer from layout() into the word buffer
 * holds until a later read() grows the buffer or overwrites it after clear().
 */
#include "DecodedRanges.hpp"

#include <algorithm>
#include <limits>

#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/io/ravo/detail/ScanDecoding.hpp"

namespace qorv::io::algorithms {

namespace {
// Drops whatever the decoder reports; an empty range is decoded for its checks alone.
struct NoPeaks {
    void operator()(std::uint32_t /*index*/, std::uint32_t /*intensity*/) {}
    void scanDone(std::uint32_t /*scan*/) {}
};
}  // namespace

void DecodedRanges::read(ravo::OvdReader& reader, std::int64_t frameId, std::uint32_t scanBegin,
                         std::uint32_t scanEnd) {
    if (scanBegin >= scanEnd) {
        // No scan to decode; the checks of a range (and their errors) stay the reader's.
        NoPeaks none;
        ravo::decodeScanRange(reader, frameId, scanBegin, scanEnd, none,
                              ravo::NormalizationType::Automatic);
        ranges_.push_back({used_, 0, 0, kNoCopy, scanBegin, {}});
        return;
    }
    // A block too large to copy falls through to the word buffer below.
    if (copyFrameBlocks_ && reader.compressionType() == ravo::CompressionType::FrameZstd) {
        // A size query checks the range as the read does, with the same errors.
        const std::uint64_t bytes = reader.readScanRange(
            frameId, scanBegin, scanEnd, ravo::NormalizationType::Automatic, nullptr, 0);
        if (copyBlock(reader, frameId)) {
            // The scale is resolved here because layout() has no reader to ask. The last copy is
            // the right one whether copyBlock() made it now or found it already held.
            ranges_.push_back({used_, scanEnd - scanBegin, bytes, copiesUsed_ - 1, scanBegin,
                               ravo::detail::resolveNormalization(
                                   reader, frameId, ravo::NormalizationType::Automatic)});
            return;
        }
    }
    const auto readInto = [&] {
        return reader.readScanRange(frameId, scanBegin, scanEnd, ravo::NormalizationType::Automatic,
                                    words_.get() + used_, 4 * std::uint64_t{capacity_ - used_});
    };
    const std::uint64_t bytes = readInto();
    // With 1000 words of capacity and 900 used, 400 bytes are free; a range of 600 bytes calls
    // reserve(1050), which makes 2000 words, and is read again. The lambda sees the new buffer
    // since it captures by reference.
    if (bytes > 4 * std::uint64_t{capacity_ - used_}) {
        reserve(used_ + static_cast<std::size_t>(bytes / 4));
        readInto();
    }
    ranges_.push_back({used_, scanEnd - scanBegin, bytes, kNoCopy, scanBegin, {}});
    used_ += static_cast<std::size_t>(bytes / 4);
}

bool DecodedRanges::copyBlock(ravo::OvdReader& reader, std::int64_t frameId) {
    // Only the last copy is compared: frames 7, 7, 9, 7 give three copies. The count is tested
    // first because clear() leaves copiedFrame_ as it was.
    if (copiesUsed_ != 0 && copiedFrame_ == frameId) {
        return true;
    }
    if (copiesUsed_ == copies_.size()) {
        copies_.emplace_back();
    }
    ravo::detail::FrameBlockCopy& copy = copies_[copiesUsed_];
    // On failure the slot is not counted, so the next frame uses it again.
    if (!reader.copyFrameBlock(frameId, copy, kMaxCopiedFrameBytes)) {
        return false;
    }
    ++copiesUsed_;
    copiedFrame_ = frameId;
    copiedBytes_ += copy.data().size();
    return true;
}

const std::uint32_t* DecodedRanges::layout(std::size_t i,
                                           std::vector<std::uint32_t>& scratch) const {
    const Range& range = ranges_[i];
    if (range.copy == kNoCopy) {
        return words_.get() + range.offset;
    }
    // Grows only, so `scratch` may be longer than the range.
    if (scratch.size() < range.bytes / 4) {
        scratch.resize(static_cast<std::size_t>(range.bytes / 4));
    }
    copies_[range.copy].writeScans(range.scanBegin, range.scanBegin + range.numScans, range.scale,
                                   reinterpret_cast<std::uint8_t*>(scratch.data()));
    return scratch.data();
}

void DecodedRanges::reserve(std::size_t words) {
    // Twice as much, so that a set of ranges read one after the other grows the buffer a few
    // times only.
    const std::size_t capacity = std::max(words, 2 * capacity_);
    // Default-initialised: no pass over memory that the reader is about to write.
    std::unique_ptr<std::uint32_t[]> grown(new std::uint32_t[capacity]);
    std::copy(words_.get(), words_.get() + used_, grown.get());
    words_ = std::move(grown);
    capacity_ = capacity;
}

std::int64_t collectRange(const std::uint32_t* layout, std::uint32_t numScans, ScanFrame& frame) {
    frame.reset();
    std::int64_t maxIndex = 0;
    // Counts 2, 0, 1 put the body at word 3: scan 0 has its indices at 3 and 4 and its intensities
    // at 5 and 6, scan 2 has one of each at 7 and 8.
    const std::uint32_t* counts = layout;
    const std::uint32_t* body = counts + numScans;
    for (std::uint32_t s = 0; s < numScans; ++s) {
        const std::uint32_t peaks = counts[s];
        const std::uint32_t* indices = body;
        const std::uint32_t* intensities = body + peaks;
        body += 2 * std::size_t{peaks};
        const auto [indicesOut, intensitiesOut] = frame.startWriteScan(peaks);
        // Every peak is written, and the next one goes over it when its intensity is 0.
        std::size_t kept = 0;
        for (std::uint32_t k = 0; k < peaks; ++k) {
            indicesOut[kept] = static_cast<int>(indices[k]);
            intensitiesOut[kept] = static_cast<int>(
                std::min<std::uint32_t>(intensities[k], std::numeric_limits<int>::max()));
            // Intensities 5, 0, 7 leave two peaks, the third written over the second.
            kept += intensities[k] != 0 ? 1 : 0;
        }
        frame.commitScan(kept);
        if (kept != 0) {
            // The last kept index stands for the whole scan, which relies on ascending indices.
            maxIndex = std::max<std::int64_t>(maxIndex, indicesOut[kept - 1]);
        }
    }
    return maxIndex;
}

}  // namespace qorv::io::algorithms
