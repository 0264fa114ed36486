/*
 * Reads a block's header, two 32-bit words and a table of ascending scan offsets, and tells where
 * a scan's bytes start and how many there are. initFromStream expects the stream to stand at
 * offset already. It first tries readLikeTheLast, which needs one read if the scan count is that
 * of the last frame, and otherwise reads the words and then the table. After a failure the table
 * is empty, so getScanStartOffset refuses any scan.
 */
#include "qorv/io/ravo/detail/decompression/OvdFrameHeader.hpp"

#include <cstring>
#include <stdexcept>

#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/CorruptFrameDataError.hpp"
#include "qorv/io/ravo/detail/decompression/BlockLimits.hpp"
#include "qorv/io/ravo/detail/decompression/PositionedFile.hpp"

namespace qorv::io::ravo {

void OvdFrameHeader::initFromStream(std::int64_t frame, std::int64_t offset, std::istream& stream) {
    // The old frame is forgotten first and the new one recorded only after the checks, so an error
    // leaves no half-read header.
    frameId_ = -1;
    blockOffset_ = -1;
    scanOffsets_.clear();

    std::uint32_t words[2];
    bool ascending = false;
    std::vector<std::uint32_t>& offsets = scanOffsets_;
    if (readLikeTheLast(offset, stream)) {
        words[0] = words_[0];
        words[1] = words_[1];
        offsets.assign(words_.begin() + 2, words_.end());
        ascending = true;
    } else {
        stream.read(reinterpret_cast<char*>(words), sizeof words);
        if (stream.gcount() != static_cast<std::streamsize>(sizeof words)) {
            QORV_RAISE_TRACED(CorruptFrameDataError(frame, "Error reading 8-byte binary header."));
        }
        const std::uint32_t numScans = words[1];
        if (numScans > binary::kMaxScansPerFrame) {
            QORV_RAISE_TRACED(CorruptFrameDataError(frame, "Maximum number of scans exceeded."));
        }
        // Read into the kept vector, which then allocates only for a frame with more scans than
        // any before; it is emptied again when the read fails.
        offsets.resize(std::size_t{numScans} + 1);
        const auto bytes = static_cast<std::streamsize>(offsets.size() * sizeof(std::uint32_t));
        stream.read(reinterpret_cast<char*>(offsets.data()), bytes);
        ascending = stream.gcount() == bytes;
    }
    // Descending offsets would give scan sizes that wrap around and point outside the bytes read.
    for (std::size_t i = 1; ascending && i < offsets.size(); ++i) {
        ascending = offsets[i] >= offsets[i - 1];
    }
    if (!ascending) {
        offsets.clear();
        QORV_RAISE_TRACED(CorruptFrameDataError(frame, "Error reading binary scan offsets."));
    }
    firstWord_ = words[0];
    frameId_ = frame;
    blockOffset_ = offset;
    lastNumScans_ = words[1];
}

bool OvdFrameHeader::readLikeTheLast(std::int64_t offset, std::istream& stream) {
    // Without a count from an earlier frame, or after a frame with no scans, there is nothing to
    // guess from.
    if (lastNumScans_ == 0) {
        return false;
    }
    // Two leading words and one offset more than there are scans: 4 scans make 7 words or 28
    // bytes.
    const std::size_t count = std::size_t{lastNumScans_} + 3;
    const auto bytes = static_cast<std::streamsize>(count * sizeof(std::uint32_t));
    if (!binary::hasBytes(stream, static_cast<std::uint64_t>(bytes))) {
        return false;
    }
    words_.resize(count);
    stream.read(reinterpret_cast<char*>(words_.data()), bytes);
    if (stream.gcount() == bytes && words_[1] == lastNumScans_) {
        return true;
    }
    // A short read sets error flags and a wrong guess leaves the stream too far on. Both are
    // undone so that the caller can read from offset again.
    stream.clear();
    stream.seekg(offset);
    return false;
}

std::pair<std::uint64_t, std::uint32_t> OvdFrameHeader::getScanStartOffset(
    std::uint32_t scan) const {
    if (std::size_t{scan} + 1 >= scanOffsets_.size()) {
        QORV_RAISE_TRACED(std::invalid_argument("Scan number out of range."));
    }
    const std::uint64_t start = static_cast<std::uint64_t>(blockOffset_) + scanOffsets_[scan];
    // The next offset ends the scan. With the block at 1000 and offsets 40, 100, 100, scan 0
    // starts at 1040 with 60 bytes and scan 1 is empty.
    return {start, scanOffsets_[scan + 1] - scanOffsets_[scan]};
}

}  // namespace qorv::io::ravo
