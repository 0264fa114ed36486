// The paths of scan-range reading, whole frame (type 2), decoded scans (type 1) and peak by peak,
// driven with the same good and corrupt frames, ranges, normalisations and buffer sizes: they
// must agree on the size, the bytes written and the error.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/sys/ThreadCount.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/BlockEncoding.hpp"
#include "qorv/test/ErrorText.hpp"
#include "qorv/test/RandomFrames.hpp"
#include "qorv/test/TempFolder.hpp"
#include "ravo-data-reader/DecodedScans.hpp"
#include "ravo-data-reader/ScanRangeLayout.hpp"

namespace {

using qorv::io::ravo::NormalizationType;
using qorv::io::ravo::OvdReader;
using qorv::io::ravo::detail::ScanRangeLayout;

constexpr std::uint8_t kUntouched = 0xA5;

// What one path made of one read: the size it returned (or its error) and the host's buffer.
struct Outcome {
    std::uint64_t bytes = 0;
    std::string error;
    std::vector<std::uint8_t> buffer;
    bool operator==(const Outcome& other) const {
        return bytes == other.bytes && error == other.error && buffer == other.buffer;
    }
};

template <class Path>
Outcome outcomeOf(std::size_t length, Path path) {
    Outcome outcome;
    outcome.buffer.assign(length, kUntouched);
    outcome.error = qorv::test::errorText([&] { outcome.bytes = path(outcome.buffer.data()); });
    return outcome;
}

std::vector<std::uint8_t> bytes(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> out;
    for (const std::uint32_t word : words) {
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<std::uint8_t>(word >> shift));
        }
    }
    return out;
}

struct Range {
    std::uint32_t begin, end;
};

using Path = std::uint64_t (ScanRangeLayout::*)(OvdReader&, std::int64_t, std::uint32_t,
                                                std::uint32_t, NormalizationType, void*,
                                                std::uint64_t);

// One read: a frame, a range and a normalisation, through any path of any layout.
struct Read {
    OvdReader& reader;
    std::int64_t frame;
    Range range;
    NormalizationType normalization;

    Outcome operator()(ScanRangeLayout& layout, Path path, std::size_t length) const {
        return outcomeOf(length, [&](std::uint8_t* out) {
            return (layout.*path)(reader, frame, range.begin, range.end, normalization, out,
                                  length);
        });
    }
    std::string what() const {
        return "frame " + std::to_string(frame) + " [" + std::to_string(range.begin) + ", " +
               std::to_string(range.end) + ") normalisation " +
               std::to_string(static_cast<int>(normalization));
    }
};

// Every normalisation, and one that does not exist.
const NormalizationType kNormalizations[] = {
    NormalizationType::None,
    NormalizationType::Automatic,
    NormalizationType::DutyCycle,
    NormalizationType::DutyCycleRounded,
    NormalizationType::AccumulationTime100ms,
    static_cast<NormalizationType>(7),
};

// An acquisition written for one test, its reader and a layout for each of two paths.
struct Paths {
    qorv::test::TempFolder temp;
    std::unique_ptr<OvdReader> reader;
    ScanRangeLayout tested;
    ScanRangeLayout peakByPeak;
    explicit Paths(const qorv::test::FrameAcquisition& acq) {
        qorv::test::writeFrameAcquisition(temp.path(), acq);
        reader = std::make_unique<OvdReader>(temp.path(), false);
    }
};

// Calls check(read) for every frame (in the order given), range and normalisation.
template <class Check>
void forEveryRead(OvdReader& reader, std::initializer_list<std::int64_t> frames,
                  const std::vector<Range>& ranges, Check check) {
    for (const std::int64_t frame : frames) {
        for (const Range& range : ranges) {
            for (const NormalizationType normalization : kNormalizations) {
                check(Read{reader, frame, range, normalization});
            }
        }
    }
}

// Frames 1 to 4 good (random scans, some long enough for the vector path, one with
// AccumulationTime 0), 5 header-only, 6 without a block, 7 to 11 corrupt.
qorv::test::FrameAcquisition frames() {
    std::mt19937 rng(11);
    qorv::test::FrameAcquisition acq;
    acq.setCompressionType(qorv::io::ravo::CompressionType::FrameZstd);
    qorv::test::RandomScanOptions options;
    options.numScans = 12;
    options.strictlyAscending = false;
    const double accumulationTimes[] = {100.0, 37.5, 0.0, 250.0};
    for (std::int64_t id = 1; id <= 4; ++id) {
        options.maxPeaksPerScan = id == 2 ? 300 : 40;
        qorv::test::TestFrame frame;
        frame.id = id;
        frame.scans = qorv::test::randomScans(rng, options);
        frame.accumulationTime = accumulationTimes[id - 1];
        frame.rampTime = 20.0 * static_cast<double>(id);
        acq.frames.push_back(frame);
    }
    qorv::test::TestFrame headerOnly;
    headerOnly.id = 5;
    headerOnly.scans.resize(5);
    headerOnly.emptyBlock = true;
    qorv::test::TestFrame noBlock;
    noBlock.id = 6;
    noBlock.nullRavoId = true;
    acq.frames.push_back(headerOnly);
    acq.frames.push_back(noBlock);

    const auto corrupt = [&](std::int64_t id, std::vector<std::uint8_t> block) {
        qorv::test::TestFrame frame;
        frame.id = id;
        frame.rawBlock = std::move(block);
        acq.frames.push_back(frame);
    };
    // Scan 1 has three entries, an odd number.
    corrupt(7, qorv::test::encodeType2BlockOfValues({3, 2, 2, 1, 10, 3, 20, 5}, 3));
    // Scan 0's entries run past the frame.
    corrupt(8, qorv::test::encodeType2BlockOfValues({2, 10, 1, 10}, 2));
    corrupt(9, bytes({7, 1}));                            // smaller than its header
    corrupt(10, bytes({16, 1, 0xDEADBEEF, 0x01020304}));  // no zstd frame
    qorv::test::TestFrame noContentSize = acq.frames[0];
    noContentSize.id = 11;
    noContentSize.recordContentSize = false;
    acq.frames.push_back(noContentSize);
    return acq;
}

TEST(ScanPaths, WholeFrameAndPeakByPeakAgree) {
    Paths paths(frames());
    ScanRangeLayout& wholeFrame = paths.tested;
    ScanRangeLayout& peakByPeak = paths.peakByPeak;

    const std::vector<Range> ranges = {{0, 12}, {0, 1}, {3, 9}, {11, 12}, {2, 3}, {10, 14}, {0, 5}};
    int goodReads = 0;
    int failedReads = 0;
    // Frames out of order and again, so that loaded blocks are reused and replaced; 99 is missing.
    forEveryRead(
        *paths.reader, {1, 7, 2, 5, 8, 3, 6, 9, 1, 4, 10, 11, 99, 2}, ranges,
        [&](const Read& read) {
            const Outcome sized =
                read(peakByPeak, &ScanRangeLayout::readPeakByPeak, std::size_t{0});
            // Exactly large enough, one byte short and no buffer at all.
            for (const std::uint64_t length : {sized.bytes, sized.bytes - 1, std::uint64_t{0}}) {
                if (length > sized.bytes) {
                    continue;  // one short of nothing
                }
                const auto size = static_cast<std::size_t>(length);
                const Outcome expected = read(peakByPeak, &ScanRangeLayout::readPeakByPeak, size);
                const Outcome actual = read(wholeFrame, &ScanRangeLayout::readFrameBlock, size);
                EXPECT_EQ(actual, expected) << read.what() << " length " << length << ": "
                                            << actual.error << " / " << expected.error;
                (expected.error == qorv::test::kNoError ? goodReads : failedReads) += 1;
            }
        });
    // Both kinds of input took part.
    EXPECT_GT(goodReads, 300);
    EXPECT_GT(failedReads, 300);
}

// A type 1 acquisition of 400000 bins, without frames.
qorv::test::FrameAcquisition type1Acquisition() {
    qorv::test::FrameAcquisition acq;
    acq.setCompressionType(qorv::io::ravo::CompressionType::ScanLzf);
    acq.globalMetadata["DigitizerNumSamples"] = "400000";
    return acq;
}

// Type 1 frames: 1 to 3 good (random scans, AccumulationTime 0 for 3), 4 runs of zero
// intensities that compress far too well to be held, 5 and 6 corrupt LZF streams, 7 a scan
// table past the block.
qorv::test::FrameAcquisition type1Frames() {
    std::mt19937 rng(23);
    qorv::test::FrameAcquisition acq = type1Acquisition();
    qorv::test::RandomScanOptions options;
    options.numScans = 12;
    options.maxIndex = 500000;  // some beyond the bins, which are dropped
    const double accumulationTimes[] = {100.0, 37.5, 0.0};
    for (std::int64_t id = 1; id <= 3; ++id) {
        options.maxPeaksPerScan = id == 2 ? 300 : 40;
        qorv::test::TestFrame frame;
        frame.id = id;
        frame.scans = qorv::test::randomScans(rng, options);
        frame.accumulationTime = accumulationTimes[id - 1];
        frame.rampTime = 20.0 * static_cast<double>(id);
        acq.frames.push_back(frame);
    }
    qorv::test::TestFrame zeros;
    zeros.id = 4;
    zeros.scans.resize(12);
    for (std::size_t scan = 2; scan < 12; scan += 3) {
        for (std::uint32_t index = 0; index < 300000; ++index) {
            zeros.scans[scan].push_back({index, 0});
        }
    }
    zeros.accumulationTime = 50.0;
    acq.frames.push_back(zeros);
    const auto corrupt = [&](std::int64_t id, std::vector<std::uint8_t> block) {
        qorv::test::TestFrame frame;
        frame.id = id;
        frame.rawBlock = std::move(block);
        acq.frames.push_back(frame);
    };
    // One scan each: a back reference before the start, and 5 bytes that decompress to a size
    // that is not a multiple of 4.
    corrupt(5, bytes({0, 1, 16, 19, 0x00FF2000}));
    corrupt(6, bytes({0, 1, 16, 22, 0x41414104, 0x00000041}));
    corrupt(7, bytes({0, 2, 20, 24, 900, 0}));
    return acq;
}

TEST(ScanPaths, DecodedScansAndPeakByPeakAgree) {
    Paths paths(type1Frames());
    // One layout for the whole run, so that held scans serve the reads after a size query, reads
    // of parts of a range and reads under another normalisation.
    ScanRangeLayout& decoded = paths.tested;
    ScanRangeLayout& peakByPeak = paths.peakByPeak;

    const std::vector<Range> ranges = {{0, 12}, {3, 9}, {4, 5}, {11, 12}, {0, 1}, {10, 14}, {2, 3}};
    int goodReads = 0;
    int failedReads = 0;
    forEveryRead(*paths.reader, {1, 5, 2, 4, 6, 3, 7, 1, 4, 99, 2}, ranges, [&](const Read& read) {
        // The size query of the protocol first, then one byte short and exactly
        // enough.
        const Outcome expected = read(peakByPeak, &ScanRangeLayout::readPeakByPeak, std::size_t{0});
        EXPECT_EQ(read(decoded, &ScanRangeLayout::readScanBlocks, 0), expected) << read.what();
        if (expected.error != qorv::test::kNoError) {
            ++failedReads;
            return;
        }
        for (const std::uint64_t length : {expected.bytes - 1, expected.bytes}) {
            const auto size = static_cast<std::size_t>(length);
            EXPECT_EQ(read(decoded, &ScanRangeLayout::readScanBlocks, size),
                      read(peakByPeak, &ScanRangeLayout::readPeakByPeak, size))
                << read.what() << " length " << length;
            ++goodReads;
        }
    });
    EXPECT_GT(goodReads, 200);
    EXPECT_GT(failedReads, 50);
}

// Type 1 frames of many compressed bytes, decoded on several workers: the same result and the
// same error as on one and as peak by peak, also where a worker meets what only the serial way
// reports exactly: corrupt scans (the first one's error counts), indices beyond the bins (one
// warning) and a scan that decompresses to more than a worker's buffer takes.
TEST(ScanPaths, DecodedScansOnWorkersEqualOneWorker) {
    std::mt19937 rng(37);
    qorv::test::FrameAcquisition acq = type1Acquisition();
    qorv::test::RandomScanOptions options;
    options.numScans = 4000;
    options.maxPeaksPerScan = 800;
    options.maxIndex = 400000;
    qorv::test::TestFrame good;
    good.scans = qorv::test::randomScans(rng, options);
    good.scans[1000] = good.scans[2000] = {{5, 1}, {9, 2}};
    good.accumulationTime = 37.5;
    acq.frames.push_back(good);

    qorv::test::TestFrame corrupt = good;
    corrupt.id = 2;
    std::vector<std::uint8_t> block = qorv::test::encodeType1Block(good.scans);
    for (const std::uint32_t scan : {2000u, 1000u}) {
        std::uint32_t start;
        std::memcpy(&start, block.data() + 8 + 4 * scan, sizeof start);
        block[start] = 0x20;  // a back reference before the start of the output
        block[start + 1] = 0x00;
    }
    corrupt.rawBlock = block;
    acq.frames.push_back(corrupt);

    qorv::test::TestFrame beyondBins = good;
    beyondBins.id = 3;
    beyondBins.scans[3100].push_back({450000, 7});
    acq.frames.push_back(beyondBins);

    qorv::test::TestFrame largeScan = good;
    largeScan.id = 4;
    largeScan.scans[10].clear();
    for (std::uint32_t index = 0; index < 300000; ++index) {  // 1.2 MB decompressed
        largeScan.scans[10].push_back({index, 1 + static_cast<std::uint32_t>(rng() % 5000)});
    }
    acq.frames.push_back(largeScan);

    Paths paths(acq);
    ScanRangeLayout several;
    for (const std::int64_t frame : {1, 2, 3, 4}) {
        for (const Range range : {Range{0, 4000}, Range{17, 3990}}) {
            for (const NormalizationType normalization :
                 {NormalizationType::None, NormalizationType::AccumulationTime100ms}) {
                const Read read{*paths.reader, frame, range, normalization};
                const Outcome expected =
                    read(paths.peakByPeak, &ScanRangeLayout::readPeakByPeak, 0);
                const auto size = static_cast<std::size_t>(expected.bytes);
                qorv::sys::setThreadCount(1);
                const Outcome one = read(paths.tested, &ScanRangeLayout::readScanBlocks, size);
                qorv::sys::setThreadCount(6);
                const Outcome onWorkers = read(several, &ScanRangeLayout::readScanBlocks, size);
                qorv::sys::setThreadCount(0);
                EXPECT_EQ(one.error, expected.error) << read.what();
                EXPECT_TRUE(one == read(paths.peakByPeak, &ScanRangeLayout::readPeakByPeak, size))
                    << read.what();
                EXPECT_TRUE(onWorkers == one) << read.what() << ": " << onWorkers.error;
                if (frame == 1) {
                    EXPECT_GT(one.bytes, std::uint64_t{8} << 20);  // copied on two workers
                }
            }
        }
    }
}

// Memory follows the work also over the runs of the workers: after a range decoded in many runs,
// a far smaller one gives back what the runs took beyond it; a range of the same size keeps it.
TEST(ScanPaths, DecodedRunsGiveBackMemoryAfterFarLargerRanges) {
    using qorv::io::ravo::detail::DecodedScans;
    DecodedScans decoded;
    const auto decode = [&](std::uint32_t runs, std::uint32_t peaksPerScan) {
        decoded.start(1, 0, runs, runs);
        for (std::uint32_t k = 0; k < runs; ++k) {
            auto& run = decoded.run(k, k);
            run.prepareScan(peaksPerScan);
            run.finishScan(peaksPerScan);
            decoded.setPeaks(k, peaksPerScan);
        }
        decoded.complete();
        return decoded.capacityBytes();
    };
    const std::uint64_t large = decode(40, 1 << 18);  // 2 MiB a run, 80 MiB in all
    EXPECT_GE(large, std::uint64_t{80} << 20);
    EXPECT_EQ(decode(40, 1 << 18), large);  // a repeated read keeps its memory
    EXPECT_LE(decode(1, 1000), std::uint64_t{8000});
    EXPECT_TRUE(decoded.holds(1, 0, 1));
    EXPECT_EQ(decoded.bytes(0, 1), 4u * (1 + 2000));
}

// A frame large enough for the whole-frame path to write its scans on several workers: the
// result is the same bytes as on one, whole and for a range that starts and ends inside it.
TEST(ScanPaths, WholeFrameOnWorkersEqualsOneWorker) {
    std::mt19937 rng(31);
    qorv::test::FrameAcquisition acq;
    acq.setCompressionType(qorv::io::ravo::CompressionType::FrameZstd);
    qorv::test::TestFrame frame;
    frame.scans.resize(4000);
    for (std::size_t scan = 0; scan < frame.scans.size(); ++scan) {
        // Scans of very different lengths, so that the runs of scans differ in length too.
        const std::uint32_t peaks = scan % 7 == 0 ? 0 : static_cast<std::uint32_t>(rng() % 2200);
        for (std::uint32_t p = 0; p < peaks; ++p) {
            frame.scans[scan].push_back({static_cast<std::uint32_t>(rng() % 400000),
                                         static_cast<std::uint32_t>(rng() % 5000)});
        }
    }
    frame.accumulationTime = 37.5;
    acq.frames.push_back(frame);
    Paths paths(acq);
    for (const Range range : {Range{0, 4000}, Range{13, 3990}}) {
        for (const NormalizationType normalization :
             {NormalizationType::None, NormalizationType::AccumulationTime100ms}) {
            const Read read{*paths.reader, 1, range, normalization};
            const Outcome sized = read(paths.tested, &ScanRangeLayout::readFrameBlock, 0);
            const auto size = static_cast<std::size_t>(sized.bytes);
            qorv::sys::setThreadCount(1);
            const Outcome one = read(paths.tested, &ScanRangeLayout::readFrameBlock, size);
            qorv::sys::setThreadCount(6);
            const Outcome several = read(paths.tested, &ScanRangeLayout::readFrameBlock, size);
            qorv::sys::setThreadCount(0);
            ASSERT_EQ(one.error, qorv::test::kNoError);
            EXPECT_GT(one.bytes, std::uint64_t{3} << 23);  // room for three workers at least
            EXPECT_TRUE(one == several) << read.what();
        }
    }
}

}  // namespace
