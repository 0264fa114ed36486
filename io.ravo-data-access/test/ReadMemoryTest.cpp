// Memory of opened readers and of reads of hostile blocks, measured in a child process (the peak
// resident set of the read against the one before it), so that the test program's own memory
// does not count. Under AddressSanitizer the reads run, but the figures are not checked: its
// shadow memory and quarantine are no measure of the reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/BlockEncoding.hpp"
#include "qorv/test/ErrorText.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

using qorv::io::ravo::CompressionType;
using qorv::io::ravo::NormalizationType;
using qorv::io::ravo::OvdReader;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasured = false;
#else
constexpr bool kMeasured = true;
#endif

constexpr std::int64_t kMiB = 1 << 20;
// A hostile read stays this far below its claims.
constexpr std::int64_t kHostileReadLimit = 100 * kMiB;

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); the peak one starts at the current
// size in a new process.
std::int64_t statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0) {
            return std::atoll(line.c_str() + field.size() + 1) * 1024;
        }
    }
    return -1;
}

// In the child: runs `work` and exits with 0 when it added less than `limit` bytes to the peak
// resident set (which starts at the current size in a new process), printing what it added.
template <class Work>
[[noreturn]] void measureAndExit(std::int64_t limit, const Work& work) {
    const std::int64_t before = statusBytes("VmHWM");
    work();
    const std::int64_t grown = statusBytes("VmHWM") - before;
    std::fprintf(stderr, "peak grew by %lld KiB\n", static_cast<long long>(grown / 1024));
    std::exit(!kMeasured || grown < limit ? 0 : 1);
}

// Runs `work` in a child process and expects it to add less than `limit` bytes to the peak
// resident set.
template <class Work>
void expectPeakGrowthBelow(std::int64_t limit, const Work& work) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(measureAndExit(limit, work), ::testing::ExitedWithCode(0), "peak grew by");
}

void putWord(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
}

qorv::test::FrameAcquisition acquisitionOf(CompressionType type, std::vector<std::uint8_t> block) {
    qorv::test::FrameAcquisition acq;
    acq.setCompressionType(type);
    acq.globalMetadata["DigitizerNumSamples"] = "1048576";
    qorv::test::TestFrame frame;
    frame.id = 1;
    frame.rawBlock = std::move(block);
    acq.frames.push_back(frame);
    return acq;
}

// A type 1 block of `scans` scans, each a maximal scan of zero intensities (1M values, 4 MiB
// decompressed) that LZF makes a hundred times smaller: its result is 8 MiB per scan.
std::vector<std::uint8_t> lzfZeroBomb(std::uint32_t scans) {
    const auto scan = qorv::test::lzfCompress(std::vector<std::uint8_t>(4 * kMiB, 0));
    std::vector<std::uint8_t> block;
    putWord(block, 0);
    putWord(block, scans);
    const auto header = static_cast<std::uint32_t>(8 + 4 * (scans + 1));
    for (std::uint32_t s = 0; s <= scans; ++s) {
        putWord(block, header + s * static_cast<std::uint32_t>(scan.size()));
    }
    for (std::uint32_t s = 0; s < scans; ++s) {
        block.insert(block.end(), scan.begin(), scan.end());
    }
    return block;
}

// A type 2 block whose zstd frame records a content size of 1 GiB but holds one raw block of 4
// bytes.
std::vector<std::uint8_t> zstdSizeClaim() {
    std::vector<std::uint8_t> frame;
    putWord(frame, 0xFD2FB528u);  // magic number
    frame.push_back(0xE0);        // 8-byte content size, single segment
    putWord(frame, 0x40000000u);  // 1 GiB
    putWord(frame, 0);
    frame.push_back(0x21);  // last raw block of 4 bytes
    frame.push_back(0x00);
    frame.push_back(0x00);
    putWord(frame, 0x01020304u);
    std::vector<std::uint8_t> block;
    putWord(block, static_cast<std::uint32_t>(8 + frame.size()));
    putWord(block, 1);
    block.insert(block.end(), frame.begin(), frame.end());
    return block;
}

TEST(ReadMemory, HostileBlocksReadOrFailInLittleMemory) {
    constexpr std::uint32_t kBombScans = 40;  // 320 MiB of result from 1.8 MB of file
    constexpr std::uint32_t kClaimedScans = 1u << 27;
    struct Case {
        const char* name;
        CompressionType type;
        std::vector<std::uint8_t> block;
        std::uint32_t scans;
        std::uint64_t bytes;  // the size of the result, 0 when the read fails
        std::string error;
    };
    const Case cases[] = {
        {"LZF zero bomb", CompressionType::ScanLzf, lzfZeroBomb(kBombScans), kBombScans,
         4 * (kBombScans + 2 * std::uint64_t{kBombScans} * (1u << 20)), qorv::test::kNoError},
        // A header-only block: every scan empty, one count each.
        {"2^27 scans claimed", CompressionType::FrameZstd,
         qorv::test::encodeType2HeaderOnlyBlock(1u << 30), kClaimedScans,
         4 * std::uint64_t{kClaimedScans}, qorv::test::kNoError},
        {"1 GiB claimed", CompressionType::FrameZstd, zstdSizeClaim(), 1, 0,
         "CorruptFrameDataError for FrameId=1: Error decompressing frame data: Data corruption "
         "detected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qorv::test::TempFolder temp;
        qorv::test::writeFrameAcquisition(temp.path(), acquisitionOf(c.type, c.block));
        // The size query, then a buffer one word short: neither builds the result.
        expectPeakGrowthBelow(kHostileReadLimit, [&] {
            OvdReader reader(temp.path(), false);
            std::uint32_t word = 0;
            for (const std::uint64_t length : {std::uint64_t{0}, c.bytes - 4}) {
                std::uint64_t bytes = 0;
                const std::string error = qorv::test::errorText([&] {
                    bytes = reader.readScanRange(1, 0, c.scans, NormalizationType::None, &word,
                                                 c.bytes == 0 ? 0 : length);
                });
                if (error != c.error || bytes != c.bytes) {
                    std::fprintf(stderr, "%s: %llu bytes, %s\n", c.name,
                                 static_cast<unsigned long long>(bytes), error.c_str());
                    std::exit(2);
                }
            }
        });
    }
    // The bomb read into a buffer that holds its result: nothing beyond that buffer.
    qorv::test::TempFolder temp;
    qorv::test::writeFrameAcquisition(temp.path(),
                                      acquisitionOf(CompressionType::ScanLzf, lzfZeroBomb(12)));
    const std::uint64_t bytes = 4 * (12 + 2 * std::uint64_t{12} * (1u << 20));
    expectPeakGrowthBelow(static_cast<std::int64_t>(bytes) + kHostileReadLimit, [&] {
        OvdReader reader(temp.path(), false);
        std::vector<std::uint8_t> buffer(bytes);
        if (reader.readScanRange(1, 0, 12, NormalizationType::Automatic, buffer.data(), bytes) !=
            bytes) {
            std::exit(2);
        }
    });
}

TEST(ReadMemory, OpenReadersHoldLittleUntilTheyRead) {
    constexpr int kReaders = 24;
    for (const CompressionType type : {CompressionType::ScanLzf, CompressionType::FrameZstd}) {
        qorv::test::FrameAcquisition acq;
        acq.setCompressionType(type);
        qorv::test::TestFrame frame;
        frame.scans.resize(3);
        frame.scans[1].push_back({5, 7});
        acq.frames.push_back(frame);
        qorv::test::TempFolder temp;
        qorv::test::writeFrameAcquisition(temp.path(), acq);
        expectPeakGrowthBelow(kReaders * kMiB, [&] {
            std::vector<std::unique_ptr<OvdReader>> readers;
            for (int i = 0; i < kReaders; ++i) {
                readers.push_back(std::make_unique<OvdReader>(temp.path(), false));
            }
        });
    }
}

}  // namespace
