#include "DecodedRanges.hpp"

#include <algorithm>
#include <limits>

#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/io/ravo/detail/ScanDecoding.hpp"

namespace qorv::io::algorithms {

namespace {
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
        ranges_.push_back({used_, 0});
        return;
    }
    const auto readInto = [&] {
        return reader.readScanRange(frameId, scanBegin, scanEnd, ravo::NormalizationType::Automatic,
                                    words_.get() + used_, 4 * std::uint64_t{capacity_ - used_});
    };
    const std::uint64_t bytes = readInto();
    if (bytes > 4 * std::uint64_t{capacity_ - used_}) {
        reserve(used_ + static_cast<std::size_t>(bytes / 4));
        readInto();
    }
    ranges_.push_back({used_, scanEnd - scanBegin});
    used_ += static_cast<std::size_t>(bytes / 4);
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
            kept += intensities[k] != 0 ? 1 : 0;
        }
        frame.commitScan(kept);
        if (kept != 0) {
            maxIndex = std::max<std::int64_t>(maxIndex, indicesOut[kept - 1]);
        }
    }
    return maxIndex;
}

}  // namespace qorv::io::algorithms
