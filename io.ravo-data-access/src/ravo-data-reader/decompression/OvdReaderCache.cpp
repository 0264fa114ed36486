/*
 * Reads the compressed bytes of one scan, or of a run of consecutive scans, from a frame block
 * into one buffer and hands out pointers into it. Both fill overloads go through load, which makes
 * sure the block's header is loaded and takes the byte range from its scan offsets. contains and
 * get answer from the block offset and half-open scan interval recorded by the last complete read,
 * so a fill covering a scan has to come before get, unless the scan is empty.
 */
#include "qorv/io/ravo/detail/decompression/OvdReaderCache.hpp"

#include <stdexcept>

#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/CorruptFrameDataError.hpp"
#include "qorv/io/ravo/detail/decompression/BinaryBlock.hpp"
#include "qorv/io/ravo/detail/decompression/BlockLimits.hpp"
#include "qorv/io/ravo/detail/decompression/PositionedFile.hpp"

namespace qorv::io::ravo {

namespace {

// ScanErrors and RangeErrors share their member names and call operator, so the one load template
// can raise either a scan error or a frame error.
struct ScanErrors {
    std::int64_t frame;
    std::uint32_t scan;
    const char* tooLarge = "Compressed scan size too large.";
    const char* seek = "Error seeking to scan data.";
    const char* read = "Error reading scan data.";
    [[noreturn]] void operator()(const char* text) const {
        QORV_RAISE_TRACED(CorruptScanDataError(frame, scan, text));
    }
};

struct RangeErrors {
    std::int64_t frame;
    const char* tooLarge = "Compressed scan-range size too large.";
    const char* seek = "Error seeking to scan-range data.";
    const char* read = "Error reading scan-range data.";
    [[noreturn]] void operator()(const char* text) const {
        QORV_RAISE_TRACED(CorruptFrameDataError(frame, text));
    }
};

}  // namespace

OvdReaderCache::OvdReaderCache() = default;

void OvdReaderCache::ensureFrameHeaderLoaded(std::istream& stream, std::int64_t frame,
                                             std::int64_t offset) {
    // The block offset alone is the key; the frame number only serves the error texts.
    if (header_.blockOffset() == offset) {
        return;
    }
    // seekg fails on a stream whose fail bit is still set from an earlier read, so the flags are
    // cleared first.
    stream.clear();
    stream.seekg(offset);
    if (!stream.good()) {
        QORV_RAISE_TRACED(CorruptFrameDataError(
            frame, binary::describeStreamState("Can't seek to binary header. Current position: ",
                                               stream)));
    }
    header_.initFromStream(frame, offset, stream);
}

template <class Raise>
void OvdReaderCache::load(std::istream& stream, std::int64_t frame, std::int64_t offset,
                          std::uint32_t scanBegin, std::uint32_t scanEnd, std::uint32_t limit,
                          const Raise& raise) {
    if (scanEnd < scanBegin) {
        QORV_RAISE_TRACED(std::invalid_argument("scan_end must be >= scan_begin."));
    }
    // Emptied before anything below can throw, so a failed load never leaves an interval that
    // describes overwritten bytes.
    heldEnd_ = heldBegin_;
    ensureFrameHeaderLoaded(stream, frame, offset);
    if (scanBegin == scanEnd) {
        return;
    }
    const std::uint64_t start = header_.getScanStartOffset(scanBegin).first;
    const auto last = header_.getScanStartOffset(scanEnd - 1);
    // With the first scan starting at 100 and the last one at 150 with 30 bytes, the run is 150 +
    // 30 - 100 = 80 bytes.
    const std::uint64_t total = last.first + last.second - start;
    if (total == 0) {
        return;
    }
    if (total > limit) {
        raise(raise.tooLarge);
    }
    stream.clear();
    stream.seekg(static_cast<std::streamoff>(start));
    if (!stream.good()) {
        raise(raise.seek);
    }
    // A count the stream is known not to hold fails here, before the buffer is sized for it.
    if (!binary::hasBytes(stream, total)) {
        raise(raise.read);
    }
    binary::resizeWorkBuffer(buffer_, total);
    stream.read(reinterpret_cast<char*>(buffer_.data()), static_cast<std::streamsize>(total));
    if (stream.gcount() != static_cast<std::streamsize>(total)) {
        raise(raise.read);
    }
    heldOffset_ = offset;
    heldBegin_ = scanBegin;
    heldEnd_ = scanEnd;
    bufferStart_ = start;
}

void OvdReaderCache::fill(std::istream& stream, std::int64_t frame, std::int64_t offset,
                          std::uint32_t scan) {
    // Reads again even if the scan is already held, under the single-scan limit; afterwards a scan
    // with data is the only one held.
    load(stream, frame, offset, scan, scan + 1, binary::kMaxCompressedScanSize,
         ScanErrors{frame, scan});
}

void OvdReaderCache::fill(std::istream& stream, std::int64_t frame, std::int64_t offset,
                          std::uint32_t scanBegin, std::uint32_t scanEnd) {
    // A range within the one held is served from the bytes held, without reading again.
    if (scanBegin < scanEnd && header_.blockOffset() == offset && heldOffset_ == offset &&
        heldBegin_ <= scanBegin && scanEnd <= heldEnd_) {
        return;
    }
    // Empty and reversed ranges arrive here too: load rejects the reversed one and still loads the
    // header for the empty one.
    load(stream, frame, offset, scanBegin, scanEnd, binary::kMaxCompressedScanRangeSize,
         RangeErrors{frame});
}

bool OvdReaderCache::contains(std::int64_t offset, std::uint32_t scan) const {
    return heldOffset_ == offset && heldBegin_ <= scan && scan < heldEnd_;
}

std::pair<const std::uint8_t*, std::uint32_t> OvdReaderCache::get(std::uint32_t scan) const {
    const auto [start, size] = header_.getScanStartOffset(scan);
    if (size == 0) {
        return {nullptr, 0};
    }
    if (heldOffset_ != header_.blockOffset() || scan < heldBegin_ || scan >= heldEnd_) {
        QORV_RAISE_TRACED(std::logic_error("Scan is not held by the reader cache."));
    }
    // start is a stream position, so start 150 with bufferStart_ 100 is byte 50 of the buffer. A
    // later fill that reads overwrites what the pointer refers to.
    return {buffer_.data() + (start - bufferStart_), size};
}

}  // namespace qorv::io::ravo
