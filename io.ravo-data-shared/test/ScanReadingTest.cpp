/*
 * Writes small frame acquisitions into temporary folders, opens them through the host library's C
 * entry points and compares the scans read back with a layout worked out here from the peaks that
 * were written. Random frames exercise scan ranges in both compression types, while hand-built
 * frames cover empty scans, absent blocks and an odd number of entries. The last test damages the
 * block file on disk and only asks that reading survives. The order is fixed throughout: write the
 * folder, open a handle, read, close. A failed read returns 0 and its reason comes from
 * ravoError().
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "HostLibrary.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/BlockEncoding.hpp"
#include "qorv/test/RandomFrames.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

using qorv::test::ScanPeaks;
using ravotest::library;
namespace fs = boost::filesystem;

constexpr std::uint32_t kNumBins = 700;  // type 1 drops indices at or above it

// The two frame layouts as the stored metadata values that parameterise the tests.
constexpr int kScanLzf = static_cast<int>(qorv::io::ravo::CompressionType::ScanLzf);
constexpr int kFrameZstd = static_cast<int>(qorv::io::ravo::CompressionType::FrameZstd);

// The result layout built independently from the peaks that went in.
std::vector<std::uint32_t> expectedLayout(const std::vector<ScanPeaks>& scans, std::uint32_t begin,
                                          std::uint32_t end, int compressionType, double factor) {
    // The counts of the whole range come first, then for each scan its indices followed by its
    // intensities. Scans {5:7} and {1:9, 1:8} with factor 0 give 1, 2, 5, 7, 1, 1, 9, 8.
    std::vector<std::uint32_t> counts;
    std::vector<std::uint32_t> body;
    for (std::uint32_t s = begin; s < end; ++s) {
        std::vector<std::uint32_t> indices;
        std::vector<std::uint32_t> intensities;
        for (const auto& peak : scans[s]) {
            if (compressionType == kScanLzf && peak.index >= kNumBins) {
                continue;
            }
            indices.push_back(peak.index);
            // Factor 0.0 selects the unscaled value. Otherwise the product is rounded by adding
            // 0.5 and truncating: 2 * 100 / 75 = 2.67 becomes 3. The step through int64 matters
            // for products above the 32-bit range, which then wrap, whereas converting such a
            // double straight to uint32 is undefined.
            intensities.push_back(factor == 0.0
                                      ? peak.intensity
                                      : static_cast<std::uint32_t>(static_cast<std::int64_t>(
                                            peak.intensity * factor + 0.5)));
        }
        // Taken after the filter, so a dropped peak is missing from the count as well as from the
        // body.
        counts.push_back(static_cast<std::uint32_t>(indices.size()));
        body.insert(body.end(), indices.begin(), indices.end());
        body.insert(body.end(), intensities.begin(), intensities.end());
    }
    counts.insert(counts.end(), body.begin(), body.end());
    return counts;
}

// Reads with the buffer-size protocol: ask for the size, offer one byte too few (untouched),
// then enough.
std::vector<std::uint32_t> readScans(decltype(&ravo_read_scans_v2) read, uint64_t handle,
                                     std::int64_t frame, std::uint32_t begin, std::uint32_t end) {
    // Null with length 0 is the size query. Zero can only mean failure here, since even a range of
    // empty scans returns its counts: three empty scans take 12 bytes.
    const uint32_t bytes = read(handle, frame, begin, end, nullptr, 0);
    EXPECT_NE(bytes, 0u) << library().ravoError();
    EXPECT_EQ(bytes % 4, 0u);
    // The marker value makes a partial write by the short read below visible.
    std::vector<std::uint32_t> buffer(bytes / 4, 0xDEADBEEF);
    EXPECT_EQ(read(handle, frame, begin, end, buffer.data(), bytes - 1), bytes);
    for (std::uint32_t v : buffer) {
        EXPECT_EQ(v, 0xDEADBEEF);
    }
    EXPECT_EQ(read(handle, frame, begin, end, buffer.data(), bytes), bytes);
    return buffer;
}

// Holds four written frames with ids 1 to 4 and the handle opened on them. frames and
// accumulationTimes keep what was written, with frame id at position id - 1, and serve as the
// source of the expected results.
struct FrameFixture {
    qorv::test::TempFolder temp;
    std::vector<std::vector<ScanPeaks>> frames;
    std::vector<double> accumulationTimes;
    uint64_t handle = 0;

    FrameFixture(int compressionType, std::uint32_t seed) {
        std::mt19937 rng(seed);
        qorv::test::FrameAcquisition acq;
        acq.setCompressionType(static_cast<qorv::io::ravo::CompressionType>(compressionType));
        // The same bound that expectedLayout filters ScanLzf peaks by, so the two have to change
        // together.
        acq.globalMetadata["DigitizerNumSamples"] = std::to_string(kNumBins);
        qorv::test::RandomScanOptions options;
        options.numScans = 30;
        options.strictlyAscending = compressionType == kScanLzf;
        for (std::int64_t id = 1; id <= 4; ++id) {
            qorv::test::TestFrame frame;
            frame.id = id;
            frame.scans = qorv::test::randomScans(rng, options);
            // 25, 50, 75 and 100 give the factors 4, 2, 1.33 and 1, so scaling with another
            // frame's time would show up.
            frame.accumulationTime = 25.0 * static_cast<double>(id);
            frames.push_back(frame.scans);
            accumulationTimes.push_back(frame.accumulationTime);
            acq.frames.push_back(frame);
        }
        qorv::test::writeFrameAcquisition(temp.path(), acq);
        handle = library().ravo_open(temp.path().string().c_str(), 0);
        EXPECT_NE(handle, 0u) << library().ravoError();
    }
    // Members are destroyed after this body has run, so the handle is closed before the temporary
    // folder goes away.
    ~FrameFixture() { library().ravo_close(handle); }
};

// The parameter is the compression type as an int; the tests run once for each layout.
class ScanReading : public ::testing::TestWithParam<int> {};

TEST_P(ScanReading, RandomFramesRoundTripForEveryKindOfRange) {
    const int type = GetParam();
    FrameFixture fixture(type, 100 + static_cast<std::uint32_t>(type));
    struct Range {
        std::uint32_t begin, end;
    };
    // The end is exclusive. The list has the whole frame, single scans at the start, in the middle
    // and at the end, an inner stretch and one that runs up to the last scan.
    const std::vector<Range> ranges = {{0, 30}, {0, 1}, {7, 8}, {29, 30}, {3, 17}, {12, 30}};
    // Frames visited out of order and again, so that cached blocks are reused and replaced.
    for (const std::int64_t frame : {1, 3, 2, 3, 4, 1}) {
        const auto& scans = fixture.frames[static_cast<std::size_t>(frame - 1)];
        const double factor =
            100.0 / fixture.accumulationTimes[static_cast<std::size_t>(frame - 1)];
        for (const Range& r : ranges) {
            // The internal export returns intensities as stored, hence factor 0.0 in the
            // expectation; the v2 export below returns the same peaks scaled by 100 / accumulation
            // time.
            EXPECT_EQ(readScans(library().ravo_read_scans_internal, fixture.handle, frame, r.begin,
                                r.end),
                      expectedLayout(scans, r.begin, r.end, type, 0.0))
                << "type " << type << " frame " << frame << " [" << r.begin << ", " << r.end << ")";
            EXPECT_EQ(
                readScans(library().ravo_read_scans_v2, fixture.handle, frame, r.begin, r.end),
                expectedLayout(scans, r.begin, r.end, type, factor))
                << "normalised, type " << type << " frame " << frame;
        }
    }
}

TEST_P(ScanReading, FailedReadsReportAndLeaveTheHandleUsable) {
    const int type = GetParam();
    FrameFixture fixture(type, 7);
    uint32_t buffer[4];
    const auto read = library().ravo_read_scans_internal;
    // Begin equal to end is an empty range and counts as an error, not as an empty result.
    EXPECT_EQ(read(fixture.handle, 1, 5, 5, buffer, sizeof buffer), 0u);
    EXPECT_EQ(library().ravoError(), "scan_end must be > scan_begin");
    EXPECT_EQ(read(fixture.handle, 99, 0, 1, buffer, sizeof buffer), 0u);
    EXPECT_EQ(library().ravoError(), "CorruptFrameDataError for FrameId=99: Frame doesn't exist");
    EXPECT_EQ(read(fixture.handle, -1, 0, 1, buffer, sizeof buffer), 0u);
    // Scan 29 exists and 30 does not, so a range that is only partly valid fails as a whole. The
    // two layouts word the error differently.
    EXPECT_EQ(read(fixture.handle, 1, 29, 31, buffer, sizeof buffer), 0u);
    EXPECT_EQ(library().ravoError(),
              type == kScanLzf ? "Scan number out of range." : "Scan number [30] out of range.");
    // The size limit answers here, not the scan check. The counts alone would need 16,000,000,000
    // bytes, more than the 32-bit return value can express.
    EXPECT_EQ(read(fixture.handle, 1, 0, 4000000000u, buffer, sizeof buffer), 0u);
    EXPECT_EQ(library().ravoError(), "Maximum decompressed frame size exceeded.");
    // Null is accepted only together with length 0, as the size query.
    EXPECT_EQ(read(fixture.handle, 1, 0, 1, nullptr, 4), 0u);
    EXPECT_EQ(library().ravoError(), "buffer is a null pointer but its length is not 0.");
    // A full read on the same handle after all the refusals shows that they left no lasting state
    // behind.
    EXPECT_EQ(readScans(read, fixture.handle, 2, 0, 30),
              expectedLayout(fixture.frames[1], 0, 30, type, 0.0));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ScanReading, ::testing::Values(kScanLzf, kFrameZstd));

TEST(ScanReadingEdges, EmptyScansNullOffsetsAndSchemaNormalisation) {
    qorv::test::TempFolder temp;
    qorv::test::FrameAcquisition acq;
    acq.globalMetadata["SchemaVersionMajor"] = "2";
    qorv::test::TestFrame empty;  // three empty scans
    empty.id = 1;
    empty.scans.resize(3);
    qorv::test::TestFrame two;
    two.id = 2;
    two.scans = {{{5, 7}}, {{1, 9}, {1, 8}}};  // repeated index
    // Ramp time over accumulation time gives 0.5, so 7, 9 and 8 become 3, 4 and 4. Rounding as in
    // expectedLayout would turn 7 into 4, so this frame tells the two rules apart.
    two.rampTime = 50.0;
    two.accumulationTime = 100.0;
    qorv::test::TestFrame headerOnly;
    headerOnly.id = 3;
    headerOnly.scans.resize(5);
    // Differs from the frame without a block below: its five scans still exist and read as five
    // zero counts, and only scan 5 is out of range.
    headerOnly.emptyBlock = true;
    qorv::test::TestFrame noBlock;
    noBlock.id = 4;
    noBlock.nullRavoId = true;
    acq.frames = {empty, two, headerOnly, noBlock};
    qorv::test::writeFrameAcquisition(temp.path(), acq);
    const uint64_t handle = library().ravo_open(temp.path().string().c_str(), 0);
    ASSERT_NE(handle, 0u) << library().ravoError();

    EXPECT_EQ(readScans(library().ravo_read_scans_internal, handle, 1, 0, 3),
              (std::vector<std::uint32_t>{0, 0, 0}));
    uint32_t small[8];
    // Two counts plus three indices and three intensities are 8 values, 32 bytes. Offering 31
    // returns the size needed, not an error.
    EXPECT_EQ(library().ravo_read_scans_internal(handle, 2, 0, 2, small, 31), 32u);
    // Schema 2: duty cycle, 7 * 50 / 100 truncated.
    EXPECT_EQ(readScans(library().ravo_read_scans_v2, handle, 2, 0, 2),
              (std::vector<std::uint32_t>{1, 2, 5, 3, 1, 1, 4, 4}));
    EXPECT_EQ(readScans(library().ravo_read_scans_internal, handle, 3, 0, 5),
              (std::vector<std::uint32_t>(5, 0)));
    EXPECT_EQ(library().ravo_read_scans_internal(handle, 3, 4, 6, small, sizeof small), 0u);
    EXPECT_EQ(library().ravoError(), "Scan number [5] out of range.");
    // RavoId NULL under schema 2: a frame without scans.
    EXPECT_EQ(library().ravo_read_scans_internal(handle, 4, 0, 1, small, sizeof small), 0u);
    EXPECT_EQ(library().ravoError(), "Scan number [0] out of range.");
    library().ravo_close(handle);
}

// A scan whose entry count is odd fails the whole range it is in, naming the scan, and leaves the
// buffer as it was; the scans around it still read.
TEST(ScanReadingEdges, CorruptScanInsideARangeWritesNothing) {
    qorv::test::TempFolder temp;
    qorv::test::FrameAcquisition acq;
    qorv::test::TestFrame frame;
    frame.id = 5;
    // Scan table (first entry at 3; scan 0 has 2 entries, scan 1 has 3), then the entries.
    frame.rawBlock = qorv::test::encodeType2BlockOfValues({3, 2, 3, 1, 10, 1, 5, 2, 4, 6}, 3);
    acq.frames = {frame};
    qorv::test::writeFrameAcquisition(temp.path(), acq);
    const uint64_t handle = library().ravo_open(temp.path().string().c_str(), 0);
    ASSERT_NE(handle, 0u) << library().ravoError();
    // One set of expected values serves both exports, so the frame's default times must leave the
    // intensities 10 and 6 unscaled.
    for (const auto read : {library().ravo_read_scans_internal, library().ravo_read_scans_v2}) {
        std::vector<std::uint32_t> buffer(16, 0xDEADBEEF);
        // The 64 bytes are more than the range needs, so the failure comes from scan 1 and not
        // from the buffer size. Scan 0 before it is valid, yet nothing of it may reach the buffer.
        EXPECT_EQ(read(handle, 5, 0, 3, buffer.data(), 64), 0u);
        EXPECT_EQ(library().ravoError(),
                  "CorruptScanDataError for FrameId=5, Scan=1: number of decompressed entries not "
                  "an even number.");
        EXPECT_EQ(buffer, std::vector<std::uint32_t>(16, 0xDEADBEEF));
        EXPECT_EQ(readScans(read, handle, 5, 0, 1), (std::vector<std::uint32_t>{1, 0, 10}));
        EXPECT_EQ(readScans(read, handle, 5, 2, 3), (std::vector<std::uint32_t>{1, 3, 6}));
    }
    library().ravo_close(handle);
}

// Every truncation and many bit flips of the block file give a result or an error, never a
// crash or a read outside a buffer (this test matters most under AddressSanitizer).
TEST(CorruptFiles, TruncatedAndBitFlippedBlockFiles) {
    for (const int type : {kScanLzf, kFrameZstd}) {
        std::mt19937 rng(static_cast<std::uint32_t>(type));
        qorv::test::TempFolder temp;
        qorv::test::FrameAcquisition acq;
        acq.setCompressionType(static_cast<qorv::io::ravo::CompressionType>(type));
        acq.globalMetadata["DigitizerNumSamples"] = std::to_string(kNumBins);
        qorv::test::RandomScanOptions options;
        options.numScans = 8;
        options.maxPeaksPerScan = 12;
        options.strictlyAscending = type == kScanLzf;
        for (std::int64_t id = 1; id <= 2; ++id) {
            qorv::test::TestFrame frame;
            frame.id = id;
            frame.scans = qorv::test::randomScans(rng, options);
            acq.frames.push_back(frame);
        }
        qorv::test::writeFrameAcquisition(temp.path(), acq);
        const fs::path bin = temp.path() / "analysis.ovd_bin";
        std::string original;
        {
            // The inner scope closes the stream before the file is overwritten further down.
            std::ifstream in(bin.string(), std::ios::binary);
            original.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::vector<std::string> variants;
        // Lengths 0, 3, 6 and so on, so the empty file is among the variants.
        for (std::size_t cut = 0; cut < original.size(); cut += 3) {
            variants.push_back(original.substr(0, cut));
        }
        // Both bounds are inclusive. The file must not be empty, or size() - 1 would wrap around.
        std::uniform_int_distribution<std::size_t> position(0, original.size() - 1);
        std::uniform_int_distribution<int> bit(0, 7);
        for (int i = 0; i < 300; ++i) {
            std::string flipped = original;
            // One, two or three flips in turn. Two of them may hit the same bit and cancel out.
            for (int k = 0; k < 1 + i % 3; ++k) {
                flipped[position(rng)] ^= static_cast<char>(1 << bit(rng));
            }
            variants.push_back(flipped);
        }
        // Ample for an undamaged file: 8 scans of at most 12 peaks need 8 + 2 * 96 = 200 values.
        std::vector<std::uint32_t> buffer(4096);
        for (const std::string& bytes : variants) {
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before it is opened again.
            std::ofstream(bin.string(), std::ios::binary | std::ios::trunc) << bytes;
            const uint64_t handle = library().ravo_open(temp.path().string().c_str(), 0);
            // Opening has to succeed even with an empty block file; damage may only show when
            // frames are read.
            ASSERT_NE(handle, 0u) << library().ravoError();
            // Frame 1 comes again after frame 2, so that whatever a failed read left in the handle
            // gets used. The return values are ignored because both values and errors are
            // acceptable.
            for (const std::int64_t frame : {1, 2, 1}) {
                library().ravo_read_scans_internal(handle, frame, 0, 8, buffer.data(),
                                                   static_cast<uint32_t>(buffer.size() * 4));
                library().ravo_read_scans_v2(handle, frame, 2, 5, buffer.data(),
                                             static_cast<uint32_t>(buffer.size() * 4));
            }
            library().ravo_close(handle);
        }
    }
}

}  // namespace
