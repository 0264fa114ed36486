// The two paths of scan-range reading, whole frame (type 2 only) and peak by peak, driven with the
// same good and corrupt frames, ranges, normalisations and buffer sizes: they must agree on the
// size, the bytes written and the error.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/BlockEncoding.hpp"
#include "qorv/test/ErrorText.hpp"
#include "qorv/test/RandomFrames.hpp"
#include "qorv/test/TempFolder.hpp"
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
    qorv::test::TempFolder temp;
    qorv::test::writeFrameAcquisition(temp.path(), frames());
    OvdReader reader(temp.path(), false);
    ScanRangeLayout wholeFrame;
    ScanRangeLayout peakByPeak;

    struct Range {
        std::uint32_t begin, end;
    };
    const Range ranges[] = {{0, 12}, {0, 1}, {3, 9}, {11, 12}, {2, 3}, {10, 14}, {0, 5}};
    const NormalizationType normalizations[] = {
        NormalizationType::None,
        NormalizationType::Automatic,
        NormalizationType::DutyCycle,
        NormalizationType::DutyCycleRounded,
        NormalizationType::AccumulationTime100ms,
        static_cast<NormalizationType>(7),
    };
    int goodReads = 0;
    int failedReads = 0;
    // Frames out of order and again, so that loaded blocks are reused and replaced; 99 is missing.
    for (const std::int64_t frame : {1, 7, 2, 5, 8, 3, 6, 9, 1, 4, 10, 11, 99, 2}) {
        for (const Range& r : ranges) {
            for (const NormalizationType normalization : normalizations) {
                const auto read = [&](ScanRangeLayout& layout, auto path, std::size_t length) {
                    return outcomeOf(length, [&](std::uint8_t* out) {
                        return (layout.*path)(reader, frame, r.begin, r.end, normalization, out,
                                              length);
                    });
                };
                const Outcome sized =
                    read(peakByPeak, &ScanRangeLayout::readPeakByPeak, std::size_t{0});
                const std::string what = "frame " + std::to_string(frame) + " [" +
                                         std::to_string(r.begin) + ", " + std::to_string(r.end) +
                                         ") normalisation " +
                                         std::to_string(static_cast<int>(normalization));
                // Exactly large enough, one byte short and no buffer at all.
                for (const std::uint64_t length :
                     {sized.bytes, sized.bytes - 1, std::uint64_t{0}}) {
                    if (length > sized.bytes) {
                        continue;  // one short of nothing
                    }
                    const auto size = static_cast<std::size_t>(length);
                    const Outcome expected =
                        read(peakByPeak, &ScanRangeLayout::readPeakByPeak, size);
                    const Outcome actual = read(wholeFrame, &ScanRangeLayout::readFrameBlock, size);
                    EXPECT_EQ(actual, expected) << what << " length " << length << ": "
                                                << actual.error << " / " << expected.error;
                    (expected.error == qorv::test::kNoError ? goodReads : failedReads) += 1;
                }
            }
        }
    }
    // Both kinds of input took part.
    EXPECT_GT(goodReads, 300);
    EXPECT_GT(failedReads, 300);
}

}  // namespace
