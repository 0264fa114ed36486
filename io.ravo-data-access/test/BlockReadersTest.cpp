/*
 * Checks the block readers by encoding random or hand-made frames into blocks, reading them back
 * and comparing peaks, sizes and error texts. A test builds a BlockFile, whose offsets locate the
 * blocks, and passes its stream and an offset to a reader's fill before it asks for scans or
 * spectra. Corrupt input is made by changing bytes of a good block or by writing a header by hand,
 * and errorText turns the resulting exception into a string to compare. The random generators have
 * fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "qorv/io/calibration/CorruptDataError.hpp"
#include "qorv/io/ravo/CorruptFrameDataError.hpp"
#include "qorv/io/ravo/detail/decompression/OvdFrameReader.hpp"
#include "qorv/io/ravo/detail/decompression/OvdReaderCache.hpp"
#include "qorv/io/ravo/detail/decompression/OvsSpectraReader.hpp"
#include "qorv/io/ravo/detail/decompression/PositionedFile.hpp"
#include "qorv/io/ravo/detail/decompression/Rle2Decoding.hpp"
#include "qorv/io/ravo/detail/uimf-decompression/UimfDecoding.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/BlockEncoding.hpp"
#include "qorv/test/ErrorText.hpp"
#include "qorv/test/RandomFrames.hpp"
#include "qorv/test/TempFolder.hpp"

#include <zstd.h>

namespace {

using qorv::io::ravo::CorruptFrameDataError;
using qorv::io::ravo::CorruptScanDataError;
using qorv::io::ravo::OvdFrameReader;
using qorv::io::ravo::OvdReaderCache;
using qorv::io::ravo::OvsSpectraReader;
using qorv::io::ravo::binary::PositionedFile;
using qorv::test::errorText;
using qorv::test::Peak;
using qorv::test::ScanPeaks;
using Bytes = std::vector<std::uint8_t>;

// A block file in memory: a few leading bytes, then the blocks.
struct BlockFile {
    std::vector<std::int64_t> offsets;
    // The first block starts at byte 16 and not at 0, so a reader that mixed up positions in the
    // block with positions in the file would be noticed.
    std::string bytes = std::string(16, '\0');
    explicit BlockFile(const std::vector<Bytes>& blocks) {
        for (const Bytes& block : blocks) {
            offsets.push_back(static_cast<std::int64_t>(bytes.size()));
            bytes.append(block.begin(), block.end());
        }
    }
    // Each call copies the bytes into a stream with its own position and error flags.
    std::istringstream stream() const { return std::istringstream(bytes); }
};

// Overwrites four bytes in place, in the byte order of the machine; the block must already reach
// to at + 4. Copying bytewise lets the position be unaligned.
void putWord(Bytes& bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

// The sink given to the decoders: they call it once per peak, and it keeps the peaks in the order
// delivered.
struct Collect {
    ScanPeaks peaks;
    void operator()(std::uint32_t index, std::uint32_t intensity) {
        peaks.push_back({index, intensity});
    }
};

// get returns the values of the whole frame and sets first and last to the part that belongs to
// the scan; decodeRLE2 then turns that part into peaks.
ScanPeaks type2Scan(const OvdFrameReader& reader, std::uint32_t scan) {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    const auto& data = reader.get(scan, first, last);
    Collect out;
    qorv::io::ravo::decoding::decodeRLE2(data, first, last, out, 1, scan);
    return out.peaks;
}

TEST(OvdFrameReader, RandomFramesRoundTripAndStayLoaded) {
    std::mt19937 rng(11);
    qorv::test::RandomScanOptions options;
    options.strictlyAscending = false;
    const auto first = qorv::test::randomScans(rng, options);
    const auto second = qorv::test::randomScans(rng, options);
    const BlockFile file(
        {qorv::test::encodeType2Block(first), qorv::test::encodeType2Block(second)});
    auto stream = file.stream();
    OvdFrameReader reader;
    // The fills run through frames 0, 1, 0, 1, so each one has to replace the frame loaded before
    // it.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t f = 0; f < 2; ++f) {
            reader.fill(stream, static_cast<std::int64_t>(f), file.offsets[f]);
            const auto& expected = f == 0 ? first : second;
            ASSERT_EQ(reader.numScans(), expected.size());
            for (std::uint32_t s = 0; s < expected.size(); ++s) {
                EXPECT_EQ(type2Scan(reader, s), expected[s]) << "frame " << f << " scan " << s;
            }
        }
    }
    // Once loaded, the frame is served without the stream.
    std::istringstream empty;
    // The loops ended on frame 1, so its offset has to be recognised without touching the stream.
    reader.fill(empty, 1, file.offsets[1]);
    EXPECT_EQ(type2Scan(reader, 0), second[0]);
}

// Blocks far smaller and far larger than the one before, and a last block that ends the file,
// read by one reader from a file and from memory: every frame round-trips, and a block cut short
// after a larger one fails as a cut block does.
TEST(OvdFrameReader, BlocksOfChangingSizesRoundTripFromFileAndMemory) {
    std::mt19937 rng(5);
    std::vector<std::vector<ScanPeaks>> frames;
    std::vector<Bytes> blocks;
    // The peak limits jump both ways, from 2 up to 4000 and back to 40. A limit of 0 stands for a
    // frame of three empty scans, written as a header alone.
    for (const std::uint32_t peaks : {40u, 400u, 2u, 4000u, 40u, 40u, 0u, 400u}) {
        qorv::test::RandomScanOptions options;
        options.strictlyAscending = false;
        options.maxPeaksPerScan = peaks;
        options.numScans = peaks == 0 ? 3 : 20;
        frames.push_back(peaks == 0 ? std::vector<ScanPeaks>(3)
                                    : qorv::test::randomScans(rng, options));
        blocks.push_back(peaks == 0 ? qorv::test::encodeType2HeaderOnlyBlock(3)
                                    : qorv::test::encodeType2Block(frames.back()));
    }
    const BlockFile file(blocks);
    qorv::test::TempFolder temp;
    const std::string path = (temp.path() / "blocks").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before PositionedFile opens it.
    std::ofstream(path, std::ios::binary) << file.bytes;
    PositionedFile onDisk(path);
    auto inMemory = file.stream();
    // The casts give both pointers the same type, which the braced list needs.
    for (std::istream* stream :
         {static_cast<std::istream*>(&onDisk), static_cast<std::istream*>(&inMemory)}) {
        OvdFrameReader reader;
        // After one run in file order, blocks 2, 0 and 3 are read again, so the reader also has to
        // go backwards.
        for (const std::size_t f : {0, 1, 2, 3, 4, 5, 6, 7, 2, 0, 3}) {
            reader.fill(*stream, static_cast<std::int64_t>(f), file.offsets[f]);
            ASSERT_EQ(reader.numScans(), frames[f].size());
            for (std::uint32_t s = 0; s < frames[f].size(); ++s) {
                EXPECT_EQ(type2Scan(reader, s), frames[f][s]) << "frame " << f << " scan " << s;
            }
        }
    }
    const Bytes& large = blocks[3];
    // The second copy lacks its last byte but keeps its size word. The reader has just held the
    // complete copy, so leftover bytes in its buffers could hide the shortage.
    const BlockFile cut({large, Bytes(large.begin(), large.end() - 1)});
    auto stream = cut.stream();
    OvdFrameReader reader;
    reader.fill(stream, 1, cut.offsets[0]);
    EXPECT_EQ(errorText([&] { reader.fill(stream, 2, cut.offsets[1]); }),
              "CorruptFrameDataError for FrameId=2: Error reading frame data.");
    // After the failed fill the same reader has to load the intact copy again.
    reader.fill(stream, 1, cut.offsets[0]);
    EXPECT_EQ(type2Scan(reader, 0), frames[3][0]);
}

TEST(OvdFrameReader, HeaderOnlyAndMissingBlocks) {
    const BlockFile file({qorv::test::encodeType2HeaderOnlyBlock(5)});
    auto stream = file.stream();
    OvdFrameReader reader;
    reader.fill(stream, 1, file.offsets[0]);
    for (std::uint32_t s = 0; s < 5; ++s) {
        EXPECT_TRUE(type2Scan(reader, s).empty());
    }
    // The five scans are numbered 0 to 4, so 5 is the first number out of range.
    EXPECT_EQ(errorText([&] { type2Scan(reader, 5); }), "Scan number [5] out of range.");
    // An offset of -1 raises nothing and leaves a frame without scans, so even scan 0 is out of
    // range.
    reader.fill(stream, 2, -1);
    EXPECT_EQ(errorText([&] { type2Scan(reader, 0); }), "Scan number [0] out of range.");
}

TEST(OvdFrameReader, CorruptBlocksFailWithTheirTextAndLeaveNothingLoaded) {
    const Bytes good = qorv::test::encodeType2Block({{{1, 2}}, {{3, 4}}});
    Bytes tooSmall = good;
    // The size word counts the eight header bytes too, so 7 is less than a block without any data.
    putWord(tooSmall, 0, 7);
    Bytes tooLarge = good;
    // One byte more than 1 GiB. The file is far shorter, yet the text expected is that of the
    // limit, so the limit has to be checked before the data is read.
    putWord(tooLarge, 0, 0x40000001);
    Bytes manyScans = good;
    putWord(manyScans, 4, 1000);  // more scans than values
    // This zstd frame does not record its content size, and the reader is expected to refuse it
    // with zstd's own error name.
    const Bytes unknownSize = qorv::test::encodeType2Block({{{1, 2}}}, false);
    // A scan table whose second count runs past the end of the values.
    const Bytes badTable = qorv::test::encodeType2BlockOfValues({2, 1000, 1, 5}, 2);
    // Holds a reference to the block, which is fine because the blocks above outlive the list of
    // cases.
    struct Case {
        const Bytes& block;
        std::string text;
    };
    const std::string prefix = "CorruptFrameDataError for FrameId=4: ";
    const std::vector<Case> cases = {
        {tooSmall, "Compressed frame size too small."},
        {tooLarge, "Compressed scan size too large."},
        {manyScans, "Maximum number of scans exceeded."},
        {unknownSize, "Error decompressing frame data: " +
                          std::string(ZSTD_getErrorName(ZSTD_CONTENTSIZE_UNKNOWN))},
        {badTable, "Error decompressing frame data: scan table exceeds the frame data."},
    };
    for (const Case& c : cases) {
        // The good block comes after the broken one: the reader must recover for it.
        const BlockFile file({c.block, good});
        auto stream = file.stream();
        OvdFrameReader reader;
        EXPECT_EQ(errorText([&] { reader.fill(stream, 4, file.offsets[0]); }), prefix + c.text);
        // The value -2 means that nothing is loaded; it differs from the -1 that fill accepts for
        // a missing block.
        EXPECT_EQ(reader.loadedOffset(), -2);
        EXPECT_EQ(errorText([&] { type2Scan(reader, 0); }), "Scan number [0] out of range.");
        reader.fill(stream, 5, file.offsets[1]);
        EXPECT_EQ(type2Scan(reader, 1), (ScanPeaks{{3, 4}}));
    }
    // A block cut short by the end of the file, and a header cut short.
    for (const std::size_t cut : {good.size() - 3, std::size_t{6}}) {
        const BlockFile file({Bytes(good.begin(), good.begin() + static_cast<long>(cut))});
        auto stream = file.stream();
        OvdFrameReader reader;
        // Six bytes end within the second header word, while the other length leaves the header
        // whole and only the data short.
        EXPECT_EQ(
            errorText([&] { reader.fill(stream, 4, file.offsets[0]); }),
            prefix + (cut == 6 ? "Error reading binary header." : "Error reading frame data."));
    }
}

// The recorded content size of the zstd frame of a type 2 block, which the test frames keep in 4
// bytes.
void setContentSize(Bytes& block, std::uint32_t size) {
    // Eight bytes of block header and the four of the zstd magic number come before the frame
    // header descriptor. Its top two bits tell the width of the content size field, where 2 means
    // four bytes.
    const std::uint8_t descriptor = block[8 + 4];
    // A failed ASSERT leaves only this helper, so the caller would go on with an unchanged block;
    // the failure is still recorded.
    ASSERT_EQ(descriptor >> 6, 2) << "content size not in 4 bytes";
    const bool singleSegment = (descriptor & 0x20) != 0;
    constexpr std::size_t kDictionaryIdBytes[] = {0, 1, 2, 4};
    // The window byte, absent in a single-segment frame, and the dictionary id stand between
    // descriptor and content size. Without a dictionary id the size is at byte 13 of the block for
    // a single segment and at byte 14 otherwise.
    putWord(block, 8 + 5 + (singleSegment ? 0 : 1) + kDictionaryIdBytes[descriptor & 3], size);
}

// The outcome of one fill in a form that can be compared. After a failure the count and the data
// keep their defaults, so two failures are equal when their texts are.
struct Loaded {
    std::string error;
    std::uint32_t numScans = 0;
    Bytes data;
    bool operator==(const Loaded& other) const {
        return error == other.error && numScans == other.numScans && data == other.data;
    }
};

// The frame number is fixed at 7 so that error texts from different readers can be equal.
Loaded load(OvdFrameReader& reader, std::istream& stream, std::int64_t offset) {
    Loaded loaded;
    loaded.error = errorText([&] { reader.fill(stream, 7, offset); });
    if (loaded.error == qorv::test::kNoError) {
        loaded.numScans = reader.numScans();
        loaded.data = reader.data();
    }
    return loaded;
}

// Blocks above 1 MiB read by a reader that holds a larger frame already (it decompresses them
// while it reads them in pieces) give what a new reader (which reads them whole) gives: the
// frame, or for blocks cut, corrupt, claiming other sizes or followed by other bytes the same
// error; after each the reader reads a good block again.
TEST(OvdFrameReader, LargeBlocksReadInPiecesAsWhole) {
    std::mt19937 rng(17);
    // Up to 1000 peaks per scan, with indices and intensities from wide ranges, make the
    // compressed block large enough for the size assertion below.
    const auto largeScans = [&](std::uint32_t numScans) {
        qorv::test::RandomScanOptions options;
        options.numScans = numScans;
        options.maxPeaksPerScan = 1000;
        options.maxIndex = 1u << 30;
        options.maxIntensity = 1u << 20;
        options.strictlyAscending = false;
        return qorv::test::randomScans(rng, options);
    };
    // Has 1200 scans against the 1000 of the frame under test, so that a reader that loaded it
    // first holds the larger frame.
    const Bytes larger = qorv::test::encodeType2Block(largeScans(1200));
    const auto frame = largeScans(1000);
    const Bytes good = qorv::test::encodeType2Block(frame);
    // Guards the premise of the test: a smaller block would not be read in pieces and the
    // comparison would prove nothing.
    ASSERT_GT(good.size(), std::size_t{1} << 20);
    // The zstd frame begins behind the eight header bytes; its recorded size is the base for the
    // cases that claim one byte more or less.
    const std::uint32_t content = [&] {
        const auto size = ZSTD_getFrameContentSize(good.data() + 8, good.size() - 8);
        return static_cast<std::uint32_t>(size);
    }();
    const auto withSize = [&](std::uint32_t size) {
        Bytes block = good;
        setContentSize(block, size);
        return block;
    };
    // With the size word kept, the header promises more bytes than the file has. With it
    // rewritten, the block is complete by its header and only the zstd frame inside is cut.
    const auto cutBy = [&](std::size_t bytes, bool keepSizeWord) {
        Bytes block(good.begin(), good.end() - static_cast<std::ptrdiff_t>(bytes));
        if (!keepSizeWord) {
            putWord(block, 0, static_cast<std::uint32_t>(block.size()));
        }
        return block;
    };
    Bytes corrupt = good;
    // The exclusive or with a non-zero constant changes each of the 64 bytes in the middle of the
    // block.
    for (std::size_t i = good.size() / 2; i < good.size() / 2 + 64; ++i) {
        corrupt[i] ^= 0x5A;
    }
    Bytes trailing = good;
    trailing.insert(trailing.end(), 100, 0xAB);
    // The size word takes in the 100 extra bytes, so they belong to the block and are not merely
    // the next thing in the file.
    putWord(trailing, 0, static_cast<std::uint32_t>(trailing.size()));
    struct Case {
        const char* name;
        Bytes block;  // the last block of the file
        bool fails;   // false: may also decode, to other values
    };
    const Case cases[] = {
        {"whole", good, false},
        {"zstd frame cut short", cutBy(1000, false), true},
        {"block cut short by the end of the file", cutBy(1000, true), true},
        {"corrupt bytes", corrupt, false},
        {"content size one byte more", withSize(content + 1), true},
        {"content size one byte less", withSize(content - 1), true},
        {"content size of 1 GiB", withSize(1u << 30), true},
        {"other bytes after the frame", trailing, true},
    };
    qorv::test::TempFolder temp;
    for (const Case& c : cases) {
        // Adds the name of the case to each failure reported from this round of the loop.
        SCOPED_TRACE(c.name);
        // The case comes last so that a block cut short really meets the end of the file; the
        // larger and the good block before it serve the warm reader.
        const BlockFile file({larger, good, c.block});
        const std::string path = (temp.path() / "blocks").string();
        // The path is the same for each case, so the former contents have to be cut off.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << file.bytes;
        PositionedFile onDisk(path);
        auto inMemory = file.stream();
        for (std::istream* stream :
             {static_cast<std::istream*>(&onDisk), static_cast<std::istream*>(&inMemory)}) {
            OvdFrameReader fresh;
            // The result of a new reader is the reference. The case itself only says whether it
            // must be an error, not which one.
            const Loaded whole = load(fresh, *stream, file.offsets[2]);
            if (c.fails) {
                EXPECT_NE(whole.error, qorv::test::kNoError);
            }
            OvdFrameReader warm;
            // Loading the larger frame first puts this reader in the state in which it takes the
            // next large block in pieces.
            warm.fill(*stream, 1, file.offsets[0]);
            EXPECT_EQ(load(warm, *stream, file.offsets[2]), whole);
            warm.fill(*stream, 2, file.offsets[1]);
            ASSERT_EQ(warm.numScans(), frame.size());
            // A sample that includes the first and the last of the 1000 scans.
            for (const std::uint32_t s : {0u, 1u, 500u, 999u}) {
                EXPECT_EQ(type2Scan(warm, s), frame[s]) << "scan " << s;
            }
        }
    }
}

// A header written by hand: the first word stays zero, the second is the scan count, and the
// offsets follow. The tests pass one offset more than there are scans, so that each neighbouring
// pair bounds a scan, counted from the start of the block. Scan data has to be added by resizing.
Bytes type1Block(std::uint32_t numScans, const std::vector<std::uint32_t>& offsets) {
    Bytes block(8 + 4 * offsets.size());
    putWord(block, 4, numScans);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        putWord(block, 8 + 4 * i, offsets[i]);
    }
    return block;
}

// For an empty scan get returns a null pointer and size zero, and decoding that has to give no
// peaks.
ScanPeaks type1Scan(const OvdReaderCache& cache, std::uint32_t scan) {
    const auto [bytes, size] = cache.get(scan);
    Collect out;
    std::vector<std::uint8_t> buffer(1000);
    qorv::io::ravo::decompressUimf(bytes, size, out, buffer, 0x400000, std::nullopt, nullptr, 1,
                                   scan);
    return out.peaks;
}

TEST(OvdReaderCache, RandomFramesRoundTripByRangeAndByScan) {
    std::mt19937 rng(12);
    const auto scans = qorv::test::randomScans(rng, {});
    const BlockFile file({qorv::test::encodeType1Block(scans)});
    auto stream = file.stream();
    OvdReaderCache cache;
    cache.fill(stream, 1, file.offsets[0], 0, static_cast<std::uint32_t>(scans.size()));
    for (std::uint32_t s = 0; s < scans.size(); ++s) {
        EXPECT_EQ(type1Scan(cache, s), scans[s]) << s;
    }
    // After the fill of the whole range, each single fill narrows what the cache holds to its own
    // scan, so the scans are read one by one here.
    for (std::uint32_t s = 0; s < scans.size(); ++s) {
        cache.fill(stream, 1, file.offsets[0], s);
        EXPECT_EQ(type1Scan(cache, s), scans[s]) << s;
    }
    EXPECT_EQ(errorText([&] { cache.fill(stream, 1, file.offsets[0], 20); }),
              "Scan number out of range.");
    EXPECT_EQ(errorText([&] { cache.fill(stream, 1, file.offsets[0], 3, 2); }),
              "scan_end must be >= scan_begin.");
}

// Blocks read one after another: a header of as many scans as the one before is read at once,
// others as they come, also where the file ends before the last header's size; a block of the
// same count whose offsets descend still fails.
TEST(OvdReaderCache, BlocksOfEqualAndOtherScanCountsInTurn) {
    std::mt19937 rng(13);
    std::vector<std::vector<ScanPeaks>> frames;
    for (const std::uint32_t numScans : {20u, 20u, 7u, 20u}) {
        qorv::test::RandomScanOptions options;
        options.numScans = numScans;
        frames.push_back(qorv::test::randomScans(rng, options));
    }
    frames.push_back(std::vector<ScanPeaks>(7));  // last in the file: a header of 40 bytes
    std::vector<Bytes> blocks;
    for (const auto& scans : frames) {
        blocks.push_back(qorv::test::encodeType1Block(scans));
    }
    // All 21 offsets equal the header size, 8 + 4 * 21 = 92, which makes every scan empty; setting
    // one of them to 0 makes the table descend from 92 to 0.
    std::vector<std::uint32_t> descending(21, 8 + 4 * 21);
    descending[5] = 0;
    blocks.insert(blocks.begin() + 4, type1Block(20, descending));  // block 4, frames after it
    const BlockFile file(blocks);
    auto stream = file.stream();
    OvdReaderCache cache;
    // Blocks 0 and 1 have equal counts, block 2 has fewer scans and block 3 more again. Block 4
    // fails, and block 0 right after it shows that the cache recovers.
    for (const std::size_t block : {0, 1, 2, 3, 1, 4, 0, 5, 2, 5, 3}) {
        const std::int64_t frame = static_cast<std::int64_t>(block) + 1;
        if (block == 4) {
            EXPECT_EQ(errorText([&] { cache.fill(stream, frame, file.offsets[4], 0, 20); }),
                      "CorruptFrameDataError for FrameId=5: Error reading binary scan offsets.");
            continue;
        }
        // The broken block was inserted at position 4 without a frame of its own, so block 5
        // belongs to frames[4].
        const auto& scans = frames[block < 4 ? block : block - 1];
        const auto numScans = static_cast<std::uint32_t>(scans.size());
        cache.fill(stream, frame, file.offsets[block], 0, numScans);
        ASSERT_EQ(cache.header().numScans(), numScans) << block;
        for (std::uint32_t s = 0; s < numScans; ++s) {
            EXPECT_EQ(type1Scan(cache, s), scans[s]) << block << " " << s;
        }
    }
}

TEST(OvdReaderCache, ScanCountAndSizeLimits) {
    // One scan needs two offsets, so its data starts at byte 16 of the block.
    const std::uint32_t header = 8 + 4 * 2;
    // 131072 scans are accepted (all empty), 131073 are not.
    {
        // 131072 scans need 131073 offsets; as all are zero, each scan has size zero and no data
        // has to follow.
        Bytes block = type1Block(131072, std::vector<std::uint32_t>(131073, 0));
        const BlockFile file({block});
        auto stream = file.stream();
        OvdReaderCache cache;
        cache.fill(stream, 1, file.offsets[0], 131071);
        EXPECT_EQ(cache.get(131071).second, 0u);
        // The table is now one offset too short for its count, yet the error expected is that of
        // the count, so the limit has to be checked before the table is read.
        putWord(block, 4, 131073);
        const BlockFile bad({block});
        auto badStream = bad.stream();
        OvdReaderCache fresh;
        EXPECT_EQ(errorText([&] { fresh.fill(badStream, 2, bad.offsets[0], 0); }),
                  "CorruptFrameDataError for FrameId=2: Maximum number of scans exceeded.");
    }
    for (const std::uint32_t size : {65536u, 65537u}) {
        Bytes block = type1Block(1, {header, header + size});
        // The data stays zero because the test only asks for sizes and never decodes the scan.
        block.resize(header + size);
        const BlockFile file({block});
        auto stream = file.stream();
        OvdReaderCache cache;
        cache.fill(stream, 1, file.offsets[0], 0, 1);  // a hinted range may be larger
        EXPECT_EQ(cache.get(0).second, size);
        // The range fill already holds scan 0, but the single fill loads it again and so applies
        // its own lower limit: 65536 bytes pass and 65537 do not.
        const std::string single = errorText([&] { cache.fill(stream, 1, file.offsets[0], 0); });
        EXPECT_EQ(single, size == 65536u
                              ? qorv::test::kNoError
                              : "CorruptScanDataError for FrameId=1, Scan=0: Compressed scan size "
                                "too large.");
    }
}

TEST(OvdReaderCache, DescendingOffsetsAndShortFilesFail) {
    const std::uint32_t header = 8 + 4 * 3;
    // The offsets are 30, 20 and 40, so the first scan would end before it starts.
    Bytes descending = type1Block(2, {header + 10, header, header + 20});
    descending.resize(header + 20);
    const BlockFile file({descending});
    auto stream = file.stream();
    OvdReaderCache cache;
    EXPECT_EQ(errorText([&] { cache.fill(stream, 3, file.offsets[0], 0, 2); }),
              "CorruptFrameDataError for FrameId=3: Error reading binary scan offsets.");
    // The failed header is not taken as loaded: a retry reads it again and fails again.
    EXPECT_EQ(errorText([&] { cache.fill(stream, 3, file.offsets[0], 1); }),
              "CorruptFrameDataError for FrameId=3: Error reading binary scan offsets.");

    Bytes pastEnd = type1Block(1, {header, header + 5000});
    // The table claims 5000 bytes of data and only 100 are there.
    pastEnd.resize(header + 100);
    const BlockFile shortFile({pastEnd});
    auto shortStream = shortFile.stream();
    EXPECT_EQ(errorText([&] { cache.fill(shortStream, 3, shortFile.offsets[0], 0, 1); }),
              "CorruptFrameDataError for FrameId=3: Error reading scan-range data.");
    EXPECT_EQ(errorText([&] { cache.fill(shortStream, 3, shortFile.offsets[0], 0); }),
              "CorruptScanDataError for FrameId=3, Scan=0: Error reading scan data.");
    // Neither failed read may leave the scan marked as held.
    EXPECT_FALSE(cache.contains(shortFile.offsets[0], 0));
    // rfind from position 0 returns 0 only if the text starts with the given string, so whatever
    // follows the flags is not compared.
    EXPECT_EQ(
        errorText([&] { cache.fill(shortStream, 3, -5, 0); })
            .rfind("CorruptFrameDataError for FrameId=3: Can't seek to binary header. Current "
                   "position: -1. Error flags: good: 0, eof 0, fail 1, bad 0",
                   0),
        0u);
}

// The numbers are exact in binary floating point, so plain equality is enough. The profile is
// filled even for n = 0, because the reader refuses an empty one.
qorv::test::TestSpectrum sampleSpectrum(std::size_t n) {
    qorv::test::TestSpectrum s;
    for (std::size_t i = 0; i < n; ++i) {
        s.positions.push_back(10.25 * static_cast<double>(i) + 0.5);
        s.intensities.push_back(static_cast<float>(i) * 3.5f);
        s.widths.push_back(0.125f * static_cast<float>(i + 1));
    }
    // Zeros, a value needing three bytes and the largest 32-bit value between them put data into
    // each of the four byte planes.
    s.profile = {0, 5, 70000, 0, 4294967295u};
    return s;
}

TEST(OvsSpectraReader, LineAndProfileRoundTripInEitherOrder) {
    const auto a = sampleSpectrum(7);
    // Has no peaks, so reading it after the other spectrum has to empty vectors that held seven
    // values.
    const auto b = sampleSpectrum(0);
    const BlockFile file({qorv::test::encodeType3Block(a, true, true, true),
                          qorv::test::encodeType3Block(b, true, true, true)});
    auto stream = file.stream();
    OvsSpectraReader reader(true, true, true);
    std::vector<double> positions;
    std::vector<float> intensities;
    std::vector<float> widths;
    std::vector<std::uint32_t> profile;
    // Order 0 takes the parts as they are stored. Order 1 reads the profile first, so the reader
    // has to seek back for the line part.
    for (int order = 0; order < 2; ++order) {
        for (std::size_t i = 0; i < 2; ++i) {
            const auto& expected = i == 0 ? a : b;
            if (order == 0) {
                reader.fillLineSpectrum(stream, 1, file.offsets[i]);
                reader.fillProfileSpectrum(stream, 1, file.offsets[i]);
            } else {
                reader.fillProfileSpectrum(stream, 1, file.offsets[i]);
                reader.fillLineSpectrum(stream, 1, file.offsets[i]);
            }
            reader.getLineSpectrum(1, static_cast<std::int64_t>(expected.positions.size()),
                                   positions, intensities, &widths);
            reader.getProfileSpectrum(profile);
            EXPECT_EQ(positions, expected.positions);
            EXPECT_EQ(intensities, expected.intensities);
            EXPECT_EQ(widths, expected.widths);
            EXPECT_EQ(profile, expected.profile);
        }
    }
}

TEST(OvsSpectraReader, MisuseAndCorruptBlocks) {
    using qorv::io::calibration::CorruptDataError;
    const auto a = sampleSpectrum(4);
    const BlockFile file({qorv::test::encodeType3Block(a, true, false, true)});
    auto stream = file.stream();
    std::vector<double> p;
    std::vector<float> i;
    std::vector<float> w;
    std::vector<std::uint32_t> v;
    OvsSpectraReader reader(true, false, true);
    EXPECT_EQ(errorText([&] { reader.getLineSpectrum(1, 4, p, i, nullptr); }),
              "Invalid call to getLineSpectrum(), line spectrum not read");
    EXPECT_EQ(errorText([&] { reader.getProfileSpectrum(v); }),
              "Invalid call to getProfileSpectrum(), profile spectrum not read");
    reader.fillLineSpectrum(stream, 1, file.offsets[0]);
    // The reader was built without peak widths, so asking for them is a caller's mistake, although
    // the line part has been read.
    EXPECT_EQ(errorText([&] { reader.getLineSpectrum(1, 4, p, i, &w); }),
              "Invalid call to getLineSpectrum(), peak width are not available");
    // Five peaks of 12 bytes would need 60 bytes, but the block holds 48 for its four.
    EXPECT_EQ(errorText([&] { reader.getLineSpectrum(1, 5, p, i, nullptr); }),
              "CorruptFrameDataError for FrameId=1: Line spectrum block shorter than NumPeaks "
              "implies.");
    EXPECT_EQ(errorText([&] { reader.getLineSpectrum(1, -1, p, i, nullptr); }),
              "CorruptFrameDataError for FrameId=1: Number of line peaks missing or negative.");
    // The calls refused above leave the decompressed bytes alone, so the right count still works.
    reader.getLineSpectrum(1, 4, p, i, nullptr);
    EXPECT_EQ(p, a.positions);

    // With its flags off the reader refuses before it looks at the stream, so a good block does
    // not help.
    OvsSpectraReader none(false, false, false);
    EXPECT_EQ(errorText([&] { none.fillLineSpectrum(stream, 2, file.offsets[0]); }),
              "CorruptFrameDataError for FrameId=2: No line spectra supported in this analysis.");
    EXPECT_EQ(errorText([&] { none.fillProfileSpectrum(stream, 2, file.offsets[0]); }),
              "CorruptFrameDataError for FrameId=2: No profile spectra supported in this "
              "analysis.");

    // A header whose total is smaller than its line block.
    Bytes broken = qorv::test::encodeType3Block(a, true, false, true);
    // A total of 8 covers just the header and leaves no room for the line part that the second
    // word announces.
    putWord(broken, 0, 8);
    const BlockFile brokenFile({broken});
    auto brokenStream = brokenFile.stream();
    OvsSpectraReader strict(true, false, true);
    // The line part still reads, because its size comes from its own header word; only the profile
    // size depends on the total.
    strict.fillLineSpectrum(brokenStream, 3, brokenFile.offsets[0]);
    EXPECT_EQ(
        errorText([&] { strict.fillProfileSpectrum(brokenStream, 3, brokenFile.offsets[0]); }),
        "CorruptFrameDataError for FrameId=3: Compressed spectrum size too large.");
}

}  // namespace
