#include "ScanRangeLayout.hpp"

#include <cstring>
#include <stdexcept>

#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/io/ravo/detail/ScanDecoding.hpp"
#include "qorv/io/ravo/detail/decompression/BytePlanes.hpp"
#include "qorv/io/ravo/detail/decompression/OvdFrameReader.hpp"
#include "qorv/io/ravo/detail/decompression/Rle2Decoding.hpp"

namespace qorv::io::ravo::detail {

namespace {

[[noreturn]] void raiseTooLarge() {
    QORV_RAISE_LOCATED(std::runtime_error("Maximum decompressed frame size exceeded."));
}

void checkSize(std::uint64_t values) {
    if (values >= kMaxScanLayoutValues) {
        raiseTooLarge();
    }
}

// Collects one scan's peaks and appends them to the layout when the scan is done.
struct PeakCollector {
    std::vector<std::uint32_t>& counts;
    std::vector<std::uint32_t>& body;
    std::vector<std::uint32_t>& intensities;

    void operator()(std::uint32_t index, std::uint32_t intensity) {
        body.push_back(index);
        intensities.push_back(intensity);
    }
    void scanDone(std::uint32_t /*scan*/) {
        counts.push_back(static_cast<std::uint32_t>(intensities.size()));
        body.insert(body.end(), intensities.begin(), intensities.end());
        intensities.clear();
        checkSize(counts.size() + body.size());
    }
};

// Writes the layout of scans [scanBegin, scanEnd) of the loaded block, which were checked.
void writeScans(const OvdFrameReader& block, std::uint32_t scanBegin, std::uint32_t scanEnd,
                std::uint8_t* out, const IntensityScale& scale) {
    const binary::BytePlanes values(block.data());
    std::uint8_t* counts = out;
    std::uint8_t* body = out + 4 * std::size_t{scanEnd - scanBegin};
    for (std::uint32_t scan = scanBegin; scan < scanEnd; ++scan) {
        const auto [first, last] = block.entries(scan);
        const std::uint32_t peaks = first < last ? (last - first) / 2 : 0;
        std::memcpy(counts, &peaks, sizeof peaks);
        counts += sizeof peaks;
        if (peaks != 0) {
            decoding::writeRLE2Scan(values, first, last, body, body + 4 * std::size_t{peaks},
                                    scale);
            body += 8 * std::size_t{peaks};
        }
    }
}

}  // namespace

std::uint64_t ScanRangeLayout::read(OvdReader& reader, std::int64_t frame, std::uint32_t scanBegin,
                                    std::uint32_t scanEnd, NormalizationType normalization,
                                    void* out, std::uint64_t length) {
    // Checked before anything is allocated: the counts alone would pass the limit.
    checkSize(std::uint64_t{scanEnd} - scanBegin);
    if (reader.compressionType() == CompressionType::FrameZstd) {
        return readFrameBlock(reader, frame, scanBegin, scanEnd, normalization, out, length);
    }
    return readPeakByPeak(reader, frame, scanBegin, scanEnd, normalization, out, length);
}

std::uint64_t ScanRangeLayout::readPeakByPeak(OvdReader& reader, std::int64_t frame,
                                              std::uint32_t scanBegin, std::uint32_t scanEnd,
                                              NormalizationType normalization, void* out,
                                              std::uint64_t length) {
    counts_.clear();
    body_.clear();
    intensities_.clear();
    PeakCollector collector{counts_, body_, intensities_};
    decodeScanRange(reader, frame, scanBegin, scanEnd, collector, normalization);
    const std::uint64_t bytes = 4 * (std::uint64_t{counts_.size()} + body_.size());
    if (bytes <= length) {
        auto* bytesOut = static_cast<std::uint8_t*>(out);
        std::memcpy(bytesOut, counts_.data(), 4 * counts_.size());
        if (!body_.empty()) {
            std::memcpy(bytesOut + 4 * counts_.size(), body_.data(), 4 * body_.size());
        }
    }
    return bytes;
}

std::uint64_t ScanRangeLayout::readFrameBlock(OvdReader& reader, std::int64_t frame,
                                              std::uint32_t scanBegin, std::uint32_t scanEnd,
                                              NormalizationType normalization, void* out,
                                              std::uint64_t length) {
    // The same steps, checks and errors in the same order as decoding peak by peak.
    const IntensityScale scale = resolveNormalization(reader, frame, normalization);
    reader.hintWillReadScanRange(frame, scanBegin, scanEnd);
    const OvdFrameReader& block = reader.loadFrameBlock(frame);
    const binary::BytePlanes values(block.data());
    // Nothing is kept per scan: the write below takes the scans' entries from the block again.
    std::uint64_t total = 0;
    for (std::uint32_t scan = scanBegin; scan < scanEnd; ++scan) {
        if (scan >= block.numScans()) {
            std::uint32_t first = 0;
            std::uint32_t last = 0;
            block.get(scan, first, last);  // raises the reader's out-of-range error
        }
        const auto [first, last] = block.entries(scan);
        const std::uint32_t peaks = decoding::checkRLE2Scan(values, first, last, frame, scan);
        total += 1 + 2 * std::uint64_t{peaks};
        checkSize(total);
    }
    const std::uint64_t bytes = 4 * total;
    if (bytes <= length) {
        writeScans(block, scanBegin, scanEnd, static_cast<std::uint8_t*>(out), scale);
    }
    return bytes;
}

}  // namespace qorv::io::ravo::detail
