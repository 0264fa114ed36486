#include "ScanRangeLayout.hpp"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/io/ravo/detail/ScanDecoding.hpp"
#include "qorv/io/ravo/detail/decompression/BytePlanes.hpp"
#include "qorv/io/ravo/detail/decompression/OvdFrameReader.hpp"
#include "qorv/io/ravo/detail/decompression/Rle2Decoding.hpp"
#include "qorv/io/ravo/detail/uimf-decompression/UimfPeakWriter.hpp"
#include "qorv/sys/ThreadCount.hpp"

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

// A large frame's byte planes are gathered on worker threads (the process-wide count), each
// writing a run of scans of at least this many values (some 50 us of work); smaller frames are
// written serially. Beyond kMaxWriters the writers only share the memory bandwidth, and on a busy
// machine wait longer for the last of them.
constexpr std::uint64_t kValuesPerWriter = std::uint64_t{1} << 17;
constexpr int kMaxWriters = 8;
// A frame the caches may still hold when the next one is decompressed into the same buffer is
// taken out of them by the writers: decompressing into lines that other processors share costs
// far more (up to half the decompression) than reading them from memory once more.
constexpr std::size_t kEvictedFrameBytes = std::size_t{32} << 20;

// Where each of `runs` runs of consecutive scans of about equal weight starts: run k at scan
// first[k], with before[k] of the range's weight in the scans before it; first[runs] is scanEnd
// and before[runs] the weight `total` of scans [scanBegin, scanEnd), weightOf(scan) each.
struct ScanRuns {
    std::array<std::uint32_t, kMaxWriters + 1> first{};
    std::array<std::uint64_t, kMaxWriters + 1> before{};
};

template <class WeightOf>
ScanRuns splitIntoRuns(std::uint32_t scanBegin, std::uint32_t scanEnd, std::uint64_t total,
                       std::size_t runs, const WeightOf& weightOf) {
    ScanRuns split;
    split.first[0] = scanBegin;
    std::uint64_t done = 0;
    std::size_t run = 1;
    for (std::uint32_t scan = scanBegin; scan < scanEnd && run < runs; ++scan) {
        done += weightOf(scan);
        if (done >= total * run / runs) {
            split.first[run] = scan + 1;
            split.before[run] = done;
            ++run;
        }
    }
    for (; run <= runs; ++run) {
        split.first[run] = scanEnd;
        split.before[run] = total;
    }
    return split;
}

// Writes the layout of scans [scanBegin, scanEnd) of the loaded block, which were checked and
// make `values` 32-bit values, to `out`.
void writeScans(const OvdFrameReader& block, std::uint32_t scanBegin, std::uint32_t scanEnd,
                std::uint64_t values, std::uint8_t* out, const IntensityScale& scale) {
    std::uint8_t* body = out + 4 * std::size_t{scanEnd - scanBegin};
    const std::int64_t writers = std::min<std::int64_t>(
        {sys::threadCount(), static_cast<std::int64_t>(values / kValuesPerWriter), kMaxWriters});
    if (writers <= 1 || omp_in_parallel() != 0) {
        decoding::writeRLE2ScanRun(block, scanBegin, scanEnd, out, body, scale);
        return;
    }
    // Runs of about equal body values.
    const ScanRuns split =
        splitIntoRuns(scanBegin, scanEnd, values - (scanEnd - scanBegin),
                      static_cast<std::size_t>(writers), [&](std::uint32_t scan) -> std::uint64_t {
                          const auto [first, last] = block.entries(scan);
                          return first < last ? last - first : 0;
                      });
    const bool evict = block.data().size() <= kEvictedFrameBytes;
#pragma omp parallel for num_threads(static_cast <int>(writers)) schedule(static, 1)
    for (std::int64_t k = 0; k < writers; ++k) {
        const auto at = static_cast<std::size_t>(k);
        const std::uint32_t first = split.first[at];
        const std::uint32_t last = split.first[at + 1];
        decoding::writeRLE2ScanRun(block, first, last, out + 4 * std::size_t{first - scanBegin},
                                   body + 4 * split.before[at], scale);
        if (evict && first < last) {
            const std::uint32_t begin = block.entries(first).first;
            binary::BytePlanes(block.data())
                .evictFromCaches(begin, block.entries(last - 1).second - begin);
        }
    }
}

// Decoded type 1 scans are held while they take at most this many bytes per compressed byte,
// plus kHeldSlack: real scans take a few; a run of zeros, which no instrument stores that way,
// takes a hundred and more.
constexpr std::uint64_t kHeldBytesPerCompressedByte = 16;
constexpr std::uint64_t kHeldSlack = std::uint64_t{1} << 20;

// A range of many compressed bytes is decoded on worker threads (the process-wide count, one per
// kCompressedBytesPerDecoder), in runs of consecutive scans of about kCompressedBytesPerRun
// each, which the workers take in turn (a worker delayed by a loaded machine takes fewer); a
// worker's scans decompress to at most kWorkerLzfBufferSize bytes each, so that the workers'
// memory stays small. Anything out of the ordinary on a worker (an error, a larger scan, an
// index beyond the bins, scans out of proportion) sends the range the serial way, which reports
// it exactly.
constexpr std::uint64_t kCompressedBytesPerDecoder = std::uint64_t{256} << 10;
constexpr std::uint64_t kCompressedBytesPerRun = std::uint64_t{128} << 10;
constexpr std::uint64_t kWorkerLzfBufferSize = std::uint64_t{1} << 20;
constexpr std::size_t kInitialWorkerLzfBufferSize = 1000;
// Held scans of at least this many bytes per worker are copied to the host on worker threads.
constexpr std::uint64_t kCopiedBytesPerWriter = std::uint64_t{4} << 20;

// Writes one scan's peaks: indices from `indices`, intensities from `intensities`.
struct ScanWriter {
    std::uint32_t* indices;
    std::uint32_t* intensities;
    std::size_t peaks = 0;
    void operator()(std::uint32_t index, std::uint32_t intensity) {
        indices[peaks] = index;
        intensities[peaks] = intensity;
        ++peaks;
    }
};

struct PeakCounter {
    std::size_t peaks = 0;
    void operator()(std::uint32_t /*index*/, std::uint32_t /*intensity*/) { ++peaks; }
};

// Decodes `count` run-length values into room for `count` indices and `count` intensities and
// returns the number of peaks; indices beyond the bins are dropped with the reader's warning.
std::size_t writeScanPeaks(const std::uint8_t* values, std::size_t count, std::uint32_t numBins,
                           std::atomic_flag& warned, std::uint32_t* indices,
                           std::uint32_t* intensities) {
    const std::size_t peaks = writeUimfPeaks(values, count, numBins, indices, intensities);
    if (peaks != kPeakBeyondBins) {
        return peaks;
    }
    ScanWriter writer{indices, intensities};
    decodeUimfRle(values, count, numBins, &warned, writer);
    return writer.peaks;
}

// How many threads share work of `amount` at `perThread` each: 1 inside a parallel region.
std::size_t workersFor(std::uint64_t amount, std::uint64_t perThread) {
    if (omp_in_parallel() != 0) {
        return 1;
    }
    return static_cast<std::size_t>(std::max<std::int64_t>(
        1, std::min<std::int64_t>(
               {sys::threadCount(), static_cast<std::int64_t>(amount / perThread), kMaxWriters})));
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
    return readScanBlocks(reader, frame, scanBegin, scanEnd, normalization, out, length);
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

std::uint64_t ScanRangeLayout::readScanBlocks(OvdReader& reader, std::int64_t frame,
                                              std::uint32_t scanBegin, std::uint32_t scanEnd,
                                              NormalizationType normalization, void* out,
                                              std::uint64_t length) {
    // The same steps, checks and errors in the same order as decoding peak by peak.
    const IntensityScale scale = resolveNormalization(reader, frame, normalization);
    const std::int64_t blockOffset = reader.getFrameInfo(frame).RavoId;
    auto* bytesOut = static_cast<std::uint8_t*>(out);
    if (!decoded_.holds(blockOffset, scanBegin, scanEnd)) {
        const std::uint64_t values =
            decodeScanBlocks(reader, frame, blockOffset, scanBegin, scanEnd);
        if (!decoded_.holds(blockOffset, scanBegin, scanEnd)) {
            if (4 * values <= length) {
                writeScanBlocks(reader, frame, scanBegin, scanEnd, bytesOut, scale);
            }
            return 4 * values;
        }
    }
    const std::uint64_t bytes = decoded_.bytes(scanBegin, scanEnd);
    if (bytes <= length) {
        copyHeld(scanBegin, scanEnd, bytes, bytesOut, scale);
    }
    return bytes;
}

std::uint64_t ScanRangeLayout::decodeScanBlocks(OvdReader& reader, std::int64_t frame,
                                                std::int64_t blockOffset, std::uint32_t scanBegin,
                                                std::uint32_t scanEnd) {
    reader.hintWillReadScanRange(frame, scanBegin, scanEnd);
    // Every scan of the range is held now: taking their bytes checks and reads nothing more.
    reader.getScanBlobs(frame, scanBegin, scanEnd, blobs_);
    std::uint64_t compressed = 0;
    for (const auto& blob : blobs_) {
        compressed += blob.second;
    }
    const std::size_t workers = workersFor(compressed, kCompressedBytesPerDecoder);
    if (workers > 1 &&
        decodeOnWorkers(reader, frame, blockOffset, scanBegin, scanEnd, compressed,
                        std::min<std::uint64_t>(compressed / kCompressedBytesPerRun, kMaxWriters),
                        workers)) {
        return decoded_.bytes(scanBegin, scanEnd) / 4;
    }
    return decodeSerially(reader, frame, blockOffset, scanBegin, scanEnd);
}

std::uint64_t ScanRangeLayout::decodeSerially(OvdReader& reader, std::int64_t frame,
                                              std::int64_t blockOffset, std::uint32_t scanBegin,
                                              std::uint32_t scanEnd) {
    decoded_.start(blockOffset, scanBegin, scanEnd, 1);
    DecodedScanRun& run = decoded_.run(0, scanBegin);
    bool holding = true;
    std::uint64_t compressed = 0;
    std::uint64_t bodyValues = 0;
    std::vector<std::uint8_t>& lzf = reader.lzfBuffer();
    for (std::uint32_t scan = scanBegin; scan < scanEnd; ++scan) {
        const auto [bytes, size] = blobs_[scan - scanBegin];
        const std::size_t count =
            decompressUimfValues(bytes, size, lzf, kMaxLzfScanBufferSize, frame, scan);
        compressed += size;
        std::size_t peaks = 0;
        if (holding) {
            std::uint32_t* room = run.prepareScan(count);
            peaks = writeScanPeaks(lzf.data(), count, reader.numBins(), reader.indexWarningFlag(),
                                   room, room + count);
            run.finishScan(peaks);
            decoded_.setPeaks(scan, static_cast<std::uint32_t>(peaks));
            if (run.heldBytes() > kHeldBytesPerCompressedByte * compressed + kHeldSlack) {
                holding = false;
                decoded_.drop();
            }
        } else {
            PeakCounter counter;
            decodeUimfRle(lzf.data(), count, reader.numBins(), &reader.indexWarningFlag(), counter);
            peaks = counter.peaks;
        }
        bodyValues += 2 * std::uint64_t{peaks};
        checkSize(std::uint64_t{scan - scanBegin} + 1 + bodyValues);
    }
    if (holding) {
        decoded_.complete();
    }
    return std::uint64_t{scanEnd - scanBegin} + bodyValues;
}

bool ScanRangeLayout::decodeOnWorkers(OvdReader& reader, std::int64_t frame,
                                      std::int64_t blockOffset, std::uint32_t scanBegin,
                                      std::uint32_t scanEnd, std::uint64_t compressed,
                                      std::size_t runs, std::size_t workers) {
    // Runs of about equal compressed bytes.
    const std::array<std::uint32_t, kMaxWriters + 1> runFirst =
        splitIntoRuns(scanBegin, scanEnd, compressed, runs, [&](std::uint32_t scan) {
            return std::uint64_t{blobs_[scan - scanBegin].second};
        }).first;
    decoded_.start(blockOffset, scanBegin, scanEnd, runs);
    for (std::size_t k = 0; k < runs; ++k) {
        decoded_.run(k, runFirst[k]);
    }
    if (workerLzf_.size() < workers) {
        workerLzf_.resize(workers, std::vector<std::uint8_t>(kInitialWorkerLzfBufferSize));
    }
    const std::uint32_t numBins = reader.numBins();
    const std::uint64_t slack = kHeldSlack / runs;
    std::array<std::uint8_t, kMaxWriters> failed{};
    const auto decodeRun = [&](std::size_t k, std::vector<std::uint8_t>& lzf) noexcept {
        try {
            DecodedScanRun& scans = decoded_.run(k, runFirst[k]);
            std::uint64_t runCompressed = 0;
            for (std::uint32_t scan = runFirst[k]; scan < runFirst[k + 1]; ++scan) {
                const auto [bytes, size] = blobs_[scan - scanBegin];
                const std::size_t count =
                    decompressUimfValues(bytes, size, lzf, kWorkerLzfBufferSize, frame, scan);
                std::uint32_t* room = scans.prepareScan(count);
                const std::size_t peaks =
                    writeUimfPeaks(lzf.data(), count, numBins, room, room + count);
                runCompressed += size;
                if (peaks == kPeakBeyondBins) {
                    return false;
                }
                scans.finishScan(peaks);
                decoded_.setPeaks(scan, static_cast<std::uint32_t>(peaks));
                if (scans.heldBytes() > kHeldBytesPerCompressedByte * runCompressed + slack) {
                    return false;
                }
            }
            return true;
        } catch (...) {
            return false;
        }
    };
#pragma omp parallel for num_threads(static_cast <int>(workers)) schedule(dynamic, 1)
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(runs); ++k) {
        const auto at = static_cast<std::size_t>(k);
        failed[at] =
            decodeRun(at, workerLzf_[static_cast<std::size_t>(omp_get_thread_num())]) ? 0 : 1;
    }
    // Every worker's buffer takes the largest size any grew to: the runs go to whichever worker
    // is free, so that otherwise a repeated read could grow one again.
    std::size_t largest = 0;
    for (std::size_t t = 0; t < workers; ++t) {
        largest = std::max(largest, workerLzf_[t].size());
    }
    for (std::size_t t = 0; t < workers; ++t) {
        workerLzf_[t].resize(largest);
    }
    bool ok = std::all_of(failed.begin(), failed.begin() + static_cast<std::ptrdiff_t>(runs),
                          [](std::uint8_t f) { return f == 0; });
    if (ok) {
        decoded_.complete();
        ok = decoded_.bytes(scanBegin, scanEnd) / 4 < kMaxScanLayoutValues;
    }
    if (!ok) {
        decoded_.drop();
    }
    return ok;
}

void ScanRangeLayout::copyHeld(std::uint32_t scanBegin, std::uint32_t scanEnd, std::uint64_t bytes,
                               std::uint8_t* out, const IntensityScale& scale) const {
    std::uint8_t* body = out + 4 * std::size_t{scanEnd - scanBegin};
    const std::size_t writers = workersFor(bytes, kCopiedBytesPerWriter);
    if (writers <= 1) {
        decoded_.copyTo(scanBegin, scanEnd, out, body, scale);
        return;
    }
    // Parts of about equal values: part k starts at the first scan with at least k / writers of
    // the range's values before it.
    const std::uint64_t first = decoded_.valuesBefore(scanBegin);
    const std::uint64_t values = decoded_.valuesBefore(scanEnd) - first;
    const auto partStart = [&](std::size_t k) {
        const std::uint64_t goal = first + values * k / writers;
        std::uint32_t low = scanBegin;
        std::uint32_t high = scanEnd;
        while (low < high) {
            const std::uint32_t mid = low + (high - low) / 2;
            if (decoded_.valuesBefore(mid) < goal) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        return k == 0 ? scanBegin : low;
    };
#pragma omp parallel for num_threads(static_cast <int>(writers)) schedule(static, 1)
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(writers); ++k) {
        const auto at = static_cast<std::size_t>(k);
        const std::uint32_t begin = partStart(at);
        const std::uint32_t end = at + 1 == writers ? scanEnd : partStart(at + 1);
        if (begin < end) {
            decoded_.copyTo(begin, end, out + 4 * std::size_t{begin - scanBegin},
                            body + 4 * (decoded_.valuesBefore(begin) - first), scale);
        }
    }
}

void ScanRangeLayout::writeScanBlocks(OvdReader& reader, std::int64_t frame,
                                      std::uint32_t scanBegin, std::uint32_t scanEnd,
                                      std::uint8_t* out, const IntensityScale& scale) {
    std::vector<std::uint8_t>& lzf = reader.lzfBuffer();
    std::uint8_t* counts = out;
    std::uint8_t* body = out + 4 * std::size_t{scanEnd - scanBegin};
    for (std::uint32_t scan = scanBegin; scan < scanEnd; ++scan) {
        const auto [bytes, size] = reader.getScanBlob(frame, scan);
        const std::size_t count =
            decompressUimfValues(bytes, size, lzf, kMaxLzfScanBufferSize, frame, scan);
        // One scan at a time through a scratch run, which holds nothing afterwards.
        scratch_.clear();
        std::uint32_t* room = scratch_.prepareScan(count);
        const auto peaks = static_cast<std::uint32_t>(writeScanPeaks(
            lzf.data(), count, reader.numBins(), reader.indexWarningFlag(), room, room + count));
        scratch_.finishScan(peaks);
        std::memcpy(counts, &peaks, sizeof peaks);
        counts += sizeof peaks;
        if (peaks != 0) {
            // finishScan left the indices and then the intensities at `room`.
            std::memcpy(body, room, 4 * std::size_t{peaks});
            copyScaledIntensities(reinterpret_cast<const std::uint8_t*>(room + peaks), peaks,
                                  body + 4 * std::size_t{peaks}, scale);
            body += 8 * std::size_t{peaks};
        }
    }
    scratch_.release();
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
        writeScans(block, scanBegin, scanEnd, total, static_cast<std::uint8_t*>(out), scale);
    }
    return bytes;
}

}  // namespace qorv::io::ravo::detail
