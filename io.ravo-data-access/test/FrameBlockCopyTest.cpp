// A copy of a type 2 frame block writes the bytes readScanRange writes for the frame, also after
// the reader has moved on to other frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/io/ravo/detail/FrameBlockCopy.hpp"
#include "qorv/io/ravo/detail/ScanDecoding.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/RandomFrames.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

using qorv::io::ravo::NormalizationType;
using qorv::io::ravo::OvdReader;
using qorv::io::ravo::detail::FrameBlockCopy;

// Reads in two passes: the call without a buffer returns the byte count that sizes the vector, and
// the second call, with the same arguments, fills it.
std::vector<std::uint8_t> readRange(OvdReader& reader, std::int64_t frame, std::uint32_t begin,
                                    std::uint32_t end, NormalizationType normalization) {
    std::vector<std::uint8_t> out(
        reader.readScanRange(frame, begin, end, normalization, nullptr, 0));
    reader.readScanRange(frame, begin, end, normalization, out.data(), out.size());
    return out;
}

TEST(FrameBlockCopy, WritesWhatTheReaderWritesAfterItMovedOn) {
    qorv::test::TempFolder folder;
    qorv::test::FrameAcquisition acquisition;
    // The fixed seed gives the same engine sequence in each run, so a failure can be repeated.
    std::mt19937 rng(3);
    qorv::test::RandomScanOptions options;
    options.numScans = 30;
    options.strictlyAscending = false;
    for (std::int64_t id = 1; id <= 3; ++id) {
        qorv::test::TestFrame frame;
        frame.id = id;
        frame.scans = qorv::test::randomScans(rng, options);
        // Frames 1 to 3 get 37, 74 and 111, so scaling with another frame's time would use a
        // different factor.
        frame.accumulationTime = 37.0 * static_cast<double>(id);  // scaled intensities
        acquisition.frames.push_back(frame);
    }
    qorv::test::TestFrame empty;  // scans without values
    empty.id = 4;
    empty.scans.resize(5);
    acquisition.frames.push_back(empty);
    qorv::test::writeFrameAcquisition(folder.path(), acquisition);
    OvdReader reader(folder.path(), false);

    std::vector<FrameBlockCopy> copies(4);
    for (std::int64_t id = 1; id <= 4; ++id) {
        // Copies are stored at id - 1. A refused copy ends the test here, before the loop below
        // could write from an unfilled block.
        ASSERT_TRUE(reader.copyFrameBlock(id, copies[id - 1], 1 << 20));
    }
    struct Case {
        std::int64_t frame;
        std::uint32_t begin, end;
        NormalizationType normalization;
    };
    // Ranges exclude their end: 0 to 30 covers all 30 scans, and 29 to 30 only the last one. Frame
    // 4 covers scans without values.
    for (const Case& c :
         {Case{1, 0, 30, NormalizationType::Automatic},
          Case{2, 3, 17, NormalizationType::Automatic}, Case{2, 29, 30, NormalizationType::None},
          Case{3, 10, 11, NormalizationType::AccumulationTime100ms},
          Case{4, 0, 5, NormalizationType::Automatic}}) {
        SCOPED_TRACE(c.frame);
        // The expected bytes are read first, then c.frame % 3 + 1 picks a different frame to load:
        // 1 gives 2, 2 gives 3, 3 gives 1 and 4 gives 2.
        const std::vector<std::uint8_t> expected =
            readRange(reader, c.frame, c.begin, c.end, c.normalization);
        // The reader loads another frame before the copy writes.
        readRange(reader, c.frame % 3 + 1, 0, 1, NormalizationType::None);
        // The non-zero fill exposes bytes that writeScans leaves untouched, which a zeroed buffer
        // could pass off as real zeros.
        std::vector<std::uint8_t> written(expected.size(), 0xA5);
        // The normalization is resolved through the reader for this frame beforehand, because
        // writeScans is given no reader to ask.
        copies[c.frame - 1].writeScans(
            c.begin, c.end,
            qorv::io::ravo::detail::resolveNormalization(reader, c.frame, c.normalization),
            written.data());
        EXPECT_EQ(written, expected);
    }
}

TEST(FrameBlockCopy, ABlockAboveTheLimitIsNotCopied) {
    qorv::test::TempFolder folder;
    qorv::test::FrameAcquisition acquisition;
    std::mt19937 rng(4);
    qorv::test::TestFrame frame;
    // The id keeps its default, which the calls below rely on being 1.
    frame.scans = qorv::test::randomScans(rng, {});
    acquisition.frames.push_back(frame);
    qorv::test::writeFrameAcquisition(folder.path(), acquisition);
    OvdReader reader(folder.path(), false);
    FrameBlockCopy copy;
    ASSERT_TRUE(reader.copyFrameBlock(1, copy, 1 << 20));
    const std::vector<std::uint8_t> held = copy.data();
    // With an empty block, held.size() - 1 would wrap to a huge limit and the refusal below would
    // not be tested.
    ASSERT_FALSE(held.empty());
    // A limit one byte below the block's size must be refused, and the earlier contents of the
    // copy must survive the refusal.
    EXPECT_FALSE(reader.copyFrameBlock(1, copy, held.size() - 1));
    EXPECT_EQ(copy.data(), held);
}

}  // namespace
