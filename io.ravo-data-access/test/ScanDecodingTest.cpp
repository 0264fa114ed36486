/*
 * Checks the decoders that turn stored scan bytes into index and intensity pairs, and the scaling
 * of those intensities. Small hand-made inputs fix the results and error texts; the bulk writers
 * are then compared with the peak-by-peak decoders, and the bulk scaling with normalizeIntensity,
 * on edge values and pseudo-random data. The generators have fixed seeds, so a failure can be
 * repeated. Vector paths run only where the processor has them, so how much is covered depends on
 * the machine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "qorv/io/ravo/detail/FrameInfo.hpp"
#include "qorv/io/ravo/detail/IntensityScale.hpp"
#include "qorv/io/ravo/detail/ScanDecoding.hpp"
#include "qorv/io/ravo/detail/SimdPath.hpp"
#include "qorv/io/ravo/detail/decompression/BytePlanes.hpp"
#include "qorv/io/ravo/detail/decompression/Rle2Decoding.hpp"
#include "qorv/io/ravo/detail/uimf-decompression/UimfDecoding.hpp"
#include "qorv/io/ravo/detail/uimf-decompression/UimfPeakWriter.hpp"
#include "qorv/io/uimf/InvalidInputStream.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/BlockEncoding.hpp"

namespace {

using Peaks = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
using qorv::io::ravo::CorruptScanDataError;

// Receives the peaks from the peak-by-peak decoders and keeps them in the order of the calls. It
// only appends, so a test needs a fresh instance for each scan it compares.
struct Collect {
    Peaks peaks;
    void operator()(std::uint32_t index, std::uint32_t intensity) {
        peaks.emplace_back(index, intensity);
    }
};

// The bulk decoders' paths this processor runs: each must give the bits of the scalar form.
std::vector<qorv::io::ravo::detail::SimdPath> runnablePaths() {
    using qorv::io::ravo::detail::SimdPath;
    std::vector<SimdPath> paths;
    for (const SimdPath path : {SimdPath::Baseline, SimdPath::Avx2, SimdPath::Avx512}) {
        // Relies on the enumerators growing with the width of the instruction set. A path above
        // the widest one would execute instructions this processor does not have.
        if (path <= qorv::io::ravo::detail::widestSimdPath()) {
            paths.push_back(path);
        }
    }
    return paths;
}

std::vector<std::uint8_t> bytesOf(const std::vector<std::int32_t>& values) {
    std::vector<std::uint8_t> bytes(values.size() * 4);
    // The data pointer of an empty vector may be null, which memcpy does not generally accept even
    // for a length of zero.
    if (!values.empty()) {
        std::memcpy(bytes.data(), values.data(), bytes.size());
    }
    return bytes;
}

TEST(UimfRle, SkipsAndDropsIndicesBeyondBinsWarningOnce) {
    std::atomic_flag warned = ATOMIC_FLAG_INIT;
    Collect out;
    // A value of zero or more is a peak at the current index, which then moves on by one; a
    // negative value skips. So 5 lands at 0, -3 skips 1 to 3, the 0 is a real peak at 4, and 7
    // lands at 5.
    const auto bytes = bytesOf({5, -3, 0, 7});
    qorv::io::ravo::decodeUimfRle(bytes.data(), 4, 100u, &warned, out);
    EXPECT_EQ(out.peaks, (Peaks{{0, 5}, {4, 0}, {5, 7}}));
    // test_and_set returns the earlier state, here false as nothing was dropped, but it also sets
    // the flag, hence the clear before the second part.
    EXPECT_FALSE(warned.test_and_set());
    warned.clear();

    Collect limited;
    const auto beyond = bytesOf({-100, 9, 3});  // index 100 and 101 with numBins 100
    // The last valid index is numBins - 1 = 99. Peaks beyond it are left out and flagged, and the
    // call does not throw.
    qorv::io::ravo::decodeUimfRle(beyond.data(), 3, 100u, &warned, limited);
    EXPECT_TRUE(limited.peaks.empty());
    EXPECT_TRUE(warned.test_and_set());  // set by the first drop
}

TEST(UimfRle, MostNegativeSkipDoesNotOverflow) {
    Collect out;
    // The most negative value has no positive int32 counterpart, so the skip has to be computed
    // unsigned: 2147483648, which is where the 4 lands. Without numBins no index is out of range,
    // and the flag may then be null.
    const auto bytes = bytesOf({std::numeric_limits<std::int32_t>::min(), 4});
    qorv::io::ravo::decodeUimfRle(bytes.data(), 2, std::nullopt, nullptr, out);
    EXPECT_EQ(out.peaks, (Peaks{{2147483648u, 4}}));
}

// The bulk decoders (the processor's best and the portable one) against the per-peak one: the same
// peaks, or kPeakBeyondBins exactly where the per-peak one drops a peak.
TEST(UimfRle, BulkWritersMatchPeakByPeak) {
    using qorv::io::ravo::detail::kPeakBeyondBins;
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::vector<std::int32_t> values;
        std::uint32_t numBins;
    };
    // Indices are computed modulo 2^32: in the fifth case 100 + 2147483648 + 2147483548 =
    // 4294967296 brings the index back to 0, so the 9 is an ordinary peak. Only a peak counts as
    // beyond the bins; in the last case 33 skips run past 10 bins and lose nothing.
    std::vector<Case> cases = {
        {{}, 100},
        {{5, -3, 0, 7}, 100},
        {{kMin, 4}, 0xFFFFFFFFu},
        {{kMin, kMin, 3}, 100},                  // the index wraps to 0
        {{-100, kMin, -2147483548, 9}, 100},     // beyond the bins and back by wrapping
        {{-99, kMax}, 100},                      // the last bin
        {{-100, 1}, 100},                        // the first beyond
        {std::vector<std::int32_t>(40, 0), 40},  // zero intensities up to the last bin
        {std::vector<std::int32_t>(41, 0), 40},
        {std::vector<std::int32_t>(33, -1), 10},  // skips alone
    };
    std::mt19937 rng(17);
    for (std::size_t length = 1; length < 90; ++length) {
        for (int repeat = 0; repeat < 4; ++repeat) {
            // One repeat in four has just 50 bins, which makes dropped peaks common. The others
            // use the largest limit, so indices grow large without being dropped so readily.
            Case random{{}, repeat == 3 ? 50u : 0xFFFFFFFFu};
            for (std::size_t i = 0; i < length; ++i) {
                // Out of sixteen kinds, eight are intensities below 1000, six are skips of 1 to 5,
                // one is the most negative value and one a skip of any size. Shifting right by one
                // keeps the last kind within int32, so negating it cannot overflow.
                const std::uint32_t kind = rng() % 16;
                random.values.push_back(kind < 8    ? static_cast<std::int32_t>(rng() % 1000)
                                        : kind < 14 ? -static_cast<std::int32_t>(1 + rng() % 5)
                                        : kind < 15 ? kMin
                                                    : -static_cast<std::int32_t>(rng() >> 1));
            }
            cases.push_back(random);
        }
    }
    using Writer = std::size_t (*)(const std::uint8_t*, std::size_t, std::uint32_t, std::uint32_t*,
                                   std::uint32_t*);
    int beyond = 0;
    for (const Case& c : cases) {
        std::atomic_flag dropped = ATOMIC_FLAG_INIT;
        Collect expected;
        const auto bytes = bytesOf(c.values);
        qorv::io::ravo::decodeUimfRle(bytes.data(), c.values.size(), c.numBins, &dropped, expected);
        // The flag is the only sign that the peak-by-peak decoder left something out, as the
        // collected peaks alone look like a shorter scan.
        const bool droppedAny = dropped.test_and_set();
        beyond += droppedAny ? 1 : 0;
        for (const Writer write : {&qorv::io::ravo::detail::writeUimfPeaks,
                                   &qorv::io::ravo::detail::writeUimfPeaksPortably}) {
            // A value yields at most one peak, so buffers as long as the input are enough whatever
            // the mix of skips and peaks.
            std::vector<std::uint32_t> indices(c.values.size());
            std::vector<std::uint32_t> intensities(c.values.size());
            const std::size_t peaks =
                write(bytes.data(), c.values.size(), c.numBins, indices.data(), intensities.data());
            // The bulk writers do not leave out single peaks. They report the whole scan through
            // the return value, so the buffers are not compared in this case.
            if (droppedAny) {
                EXPECT_EQ(peaks, kPeakBeyondBins) << c.values.size();
                continue;
            }
            ASSERT_EQ(peaks, expected.peaks.size()) << c.values.size();
            for (std::size_t k = 0; k < peaks; ++k) {
                EXPECT_EQ(std::make_pair(indices[k], intensities[k]), expected.peaks[k]) << k;
            }
        }
    }
    // Makes sure the random input really reached the branch for dropped peaks, which would
    // otherwise go untested without notice.
    EXPECT_GT(beyond, 10);
}

TEST(Lzf, ArgumentChecksAndCorruptInput) {
    std::uint8_t out[16];
    const std::uint8_t in[4] = {0, 1, 2, 3};
    // Empty input is an error, whereas a null or zero-sized output in the next two calls just
    // yields 0 bytes.
    EXPECT_THROW(qorv::io::uimf::decompressLzf(in, 0, out, 16), std::invalid_argument);
    EXPECT_EQ(qorv::io::uimf::decompressLzf(in, 4, nullptr, 16), 0u);
    EXPECT_EQ(qorv::io::uimf::decompressLzf(in, 4, out, 0), 0u);
    // The length has to be refused before any input is read, since the array behind it holds only
    // four bytes.
    EXPECT_THROW(qorv::io::uimf::decompressLzf(in, 0xFFFFFFFFull, out, 16), std::invalid_argument);
    // A back reference before the start of the output.
    const std::uint8_t corrupt[2] = {0x20, 0x00};
    // In LZF, the control byte 0x20 followed by 0x00 copies from one byte back, and at this point
    // nothing has been written yet.
    EXPECT_THROW(qorv::io::uimf::decompressLzf(corrupt, 2, out, 16),
                 qorv::io::uimf::InvalidInputStream);
}

TEST(Lzf, WorkBufferGrowsUntilTheScanFitsAndKeepsItsSize) {
    std::vector<std::int32_t> values(1250);  // 5000 bytes decompressed
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The values run from 0 to 6 and are never negative, so each becomes a peak at its own
        // position. Peak 8 therefore has intensity 8 % 7 = 1.
        values[i] = static_cast<std::int32_t>(i % 7);
    }
    const auto compressed = qorv::test::lzfCompress(bytesOf(values));
    std::vector<std::uint8_t> buffer(1000);
    Collect out;
    qorv::io::ravo::decompressUimf(compressed.data(), static_cast<std::uint32_t>(compressed.size()),
                                   out, buffer, 0x400000, std::nullopt, nullptr, 1, 2);
    // Doubling and adding one takes 1000 to 2001, 4003 and 8007, the first of these sizes to hold
    // 5000 bytes. The caller's buffer keeps that size, so a next scan of similar length need not
    // grow it again.
    EXPECT_EQ(buffer.size(), 8007u);
    ASSERT_EQ(out.peaks.size(), values.size());
    EXPECT_EQ(out.peaks[8], (std::pair<std::uint32_t, std::uint32_t>{8, 1}));
}

TEST(Lzf, ScanErrorsNameFrameAndScan) {
    std::vector<std::uint8_t> buffer(1000);
    Collect out;
    const std::uint8_t corrupt[2] = {0x20, 0x00};
    try {
        // The last two arguments are the frame and scan numbers. They serve the message, and the
        // stream error from LZF arrives as a CorruptScanDataError that carries them.
        qorv::io::ravo::decompressUimf(corrupt, 2, out, buffer, 0x400000, std::nullopt, nullptr, 7,
                                       3);
        FAIL();
    } catch (const CorruptScanDataError& e) {
        EXPECT_STREQ(e.what(),
                     "CorruptScanDataError for FrameId=7, Scan=3: Corrupt LZF input stream.");
    }
    // Six bytes decompress without trouble but are not a whole number of 32-bit values, so the
    // scan is rejected after decompression.
    const auto odd = qorv::test::lzfCompress({1, 2, 3, 4, 5, 6});
    EXPECT_THROW(qorv::io::ravo::decompressUimf(odd.data(), static_cast<std::uint32_t>(odd.size()),
                                                out, buffer, 0x400000, std::nullopt, nullptr, 7, 3),
                 CorruptScanDataError);
    // The scan needs 4000 bytes while the call below allows at most 1000, so growing the buffer
    // cannot help.
    const auto large = qorv::test::lzfCompress(std::vector<std::uint8_t>(4000, 0));
    std::vector<std::uint8_t> small(100);
    try {
        qorv::io::ravo::decompressUimf(large.data(), static_cast<std::uint32_t>(large.size()), out,
                                       small, 1000, std::nullopt, nullptr, 7, 3);
        FAIL();
    } catch (const CorruptScanDataError& e) {
        EXPECT_NE(std::string(e.what()).find("Maximum decompression-buffer size exceeded."),
                  std::string::npos);
        // Growth ends exactly at the limit, so all 1000 permitted bytes were tried before giving
        // up.
        EXPECT_EQ(small.size(), 1000u);
    }
}

TEST(Rle2, StepsBecomeIndicesAndOddCountsFail) {
    // Values come in pairs of step and intensity, and counting starts one before index 0: step 1
    // gives index 0, and step 3 then gives index 3.
    const auto frame = qorv::test::toBytePlanes({1, 10, 3, 20, 0, 0});
    Collect out;
    // The range is counted in values, not bytes, and excludes its end, so the trailing pair of
    // zeros is not decoded.
    qorv::io::ravo::decoding::decodeRLE2(frame, 0, 4, out, 1, 0);
    EXPECT_EQ(out.peaks, (Peaks{{0, 10}, {3, 20}}));
    Collect none;
    // An empty range is a valid scan without peaks, not an error.
    qorv::io::ravo::decoding::decodeRLE2(frame, 4, 4, none, 1, 0);
    EXPECT_TRUE(none.peaks.empty());
    try {
        // Values 1 to 3 are three entries, which leaves a step without its intensity.
        qorv::io::ravo::decoding::decodeRLE2(frame, 1, 4, none, 9, 2);
        FAIL();
    } catch (const CorruptScanDataError& e) {
        EXPECT_STREQ(e.what(),
                     "CorruptScanDataError for FrameId=9, Scan=2: number of decompressed entries "
                     "not an even number.");
    }
    // Four entries would be an even count, but the frame holds six values and the range ends at 8.
    EXPECT_THROW(qorv::io::ravo::decoding::decodeRLE2(frame, 4, 8, none, 9, 2),
                 CorruptScanDataError);
}

// The bulk decoder against the per-peak one, over scans longer than its chunk of 1024 values and
// over byte-plane ranges at every alignment.
TEST(Rle2, BulkWriteMatchesPeakByPeak) {
    std::mt19937 rng(5);
    std::vector<std::uint32_t> values(5000);
    for (auto& v : values) {
        // The random shift varies the magnitude, so small values, whose upper byte planes are
        // zero, occur beside large ones.
        v = static_cast<std::uint32_t>(rng() >> (rng() % 32));
    }
    const auto frame = qorv::test::toBytePlanes(values);
    const qorv::io::ravo::binary::BytePlanes planes(frame);
    for (std::size_t first = 0; first < 40; ++first) {
        // The counts lie below, at and just above multiples of 16, where a vector loop hands over
        // to its remainder. The count of 0 must write nothing, as the output pointer may then be
        // null.
        for (const std::size_t count : {0, 1, 15, 16, 17, 33, 100}) {
            std::vector<std::uint32_t> out(count);
            planes.copyTo(first, count, out.data());
            EXPECT_TRUE(std::equal(out.begin(), out.end(), values.begin() + first)) << first;
        }
    }
    struct Range {
        std::uint32_t first, last;
    };
    using qorv::io::ravo::detail::IntensityScale;
    // In range for every value; beyond the int32 range for some (the vector paths then fall
    // back group by group); NaN; the identity, which leaves the intensities as stored.
    const IntensityScale scales[] = {
        IntensityScale{}, IntensityScale{true, 0.5, 0.5}, IntensityScale{true, 3.0, 0.5},
        IntensityScale{true, std::nan(""), 0.0}, IntensityScale{true, 1.0, 0.5}};
    for (const auto path : runnablePaths()) {
        for (const IntensityScale& scale : scales) {
            // The lengths are even because values come in pairs. Two ranges hold exactly 1024
            // values, from an odd and an even start; 7 to 2057 holds 2050, two full chunks and one
            // pair more; 4999 to 4999 is empty.
            for (const Range r :
                 {Range{3, 5}, Range{1, 1025}, Range{0, 1024}, Range{7, 2057}, Range{0, 5000},
                  Range{4999, 4999}, Range{5, 69}, Range{2, 36}, Range{10, 72}, Range{0, 4990}}) {
                Collect expected;
                qorv::io::ravo::decoding::decodeRLE2(frame, r.first, r.last, expected, 1, 0);
                const std::size_t n = expected.peaks.size();
                // One byte off alignment, as a host buffer may be, and bytes after it that no
                // write may reach.
                constexpr std::size_t kGuard = 64;
                constexpr std::uint8_t kUntouched = 0xA5;
                // One leading byte, n indices, n intensities, then the guard: 1 + 4n + 4n + 64
                // bytes. A vector store that runs past the last intensity changes the guard.
                std::vector<std::uint8_t> out(1 + 8 * n + kGuard, kUntouched);
                qorv::io::ravo::decoding::writeRLE2Scan(planes, r.first, r.last, out.data() + 1,
                                                        out.data() + 1 + 4 * n, scale, path);
                ASSERT_TRUE(std::all_of(out.end() - kGuard, out.end(),
                                        [](std::uint8_t b) { return b == kUntouched; }))
                    << static_cast<int>(path) << " " << r.first;
                for (std::size_t k = 0; k < n; ++k) {
                    std::uint32_t index;
                    std::uint32_t intensity;
                    // The values start at an odd address, where reading through a uint32 pointer
                    // would be undefined, so they are copied out.
                    std::memcpy(&index, out.data() + 1 + 4 * k, 4);
                    std::memcpy(&intensity, out.data() + 1 + 4 * (n + k), 4);
                    const std::uint32_t stored = expected.peaks[k].second;
                    const std::uint32_t want = scale.scaled
                                                   ? qorv::io::ravo::detail::normalizeIntensity(
                                                         stored, scale.factor, scale.offset)
                                                   : stored;
                    ASSERT_EQ(index, expected.peaks[k].first)
                        << static_cast<int>(path) << " " << r.first << " " << k;
                    ASSERT_EQ(intensity, want) << static_cast<int>(path) << " " << scale.factor
                                               << " " << r.first << " " << k;
                }
            }
        }
    }
}

TEST(Normalizers, TruncationRoundingAndOutOfRange) {
    using qorv::io::ravo::detail::normalizeIntensity;
    // 7 * 0.5 = 3.5 is cut to 3. With the offset 0.5 the sum is 4.0 and gives 4, so the offset
    // turns truncation into rounding.
    EXPECT_EQ(normalizeIntensity(7, 50.0 / 100.0, 0.0), 3u);
    EXPECT_EQ(normalizeIntensity(7, 50.0 / 100.0, 0.5), 4u);
    EXPECT_EQ(normalizeIntensity(7, 100.0 / 50.0, 0.5), 14u);
    EXPECT_EQ(normalizeIntensity(4294967295u, 1.0, 0.5), 4294967295u);
    // The product 8589934590 less 2^32 leaves 4294967294: the result wraps and is not held at the
    // maximum.
    EXPECT_EQ(normalizeIntensity(4294967295u, 2.0, 0.0), 4294967294u);  // low 32 bits
    // Infinity and NaN have no integer value, and converting them directly would be undefined in
    // C++; the agreed result is 0.
    EXPECT_EQ(normalizeIntensity(5, std::numeric_limits<double>::infinity(), 0.0), 0u);
    EXPECT_EQ(normalizeIntensity(5, std::nan(""), 0.0), 0u);
    // Negative results wrap as well: 4294967296 - 5 = 4294967291.
    EXPECT_EQ(normalizeIntensity(5, -1.0, 0.0), 4294967291u);
}

// The bulk scaling gives every intensity exactly what normalizeIntensity gives, whatever lanes
// of a group leave the range the several-at-a-time path takes, and at any count and alignment.
TEST(Normalizers, BulkScalingEqualsTheScalarForm) {
    using qorv::io::ravo::detail::IntensityScale;
    using qorv::io::ravo::detail::normalizeIntensity;
    // The values sit on both sides of the integer limits: 1073741823 doubled is 2147483646 and
    // still fits int32, while 1073741824 doubled is 2147483648 and does not.
    const std::vector<std::uint32_t> edges = {0u, 1u, 2u, 7u, 1000u, 65535u, 2147483647u,
                                              2147483648u, 2147483649u, 4294967294u, 4294967295u,
                                              // about where doubling leaves the int32 range
                                              1073740799u, 1073740800u, 1073741823u, 1073741824u};
    std::mt19937 rng(5);
    std::vector<std::uint32_t> values = edges;
    for (int i = 0; i < 200; ++i) {
        // Every third value may use all 32 bits and the others stay below 5000, so one vector
        // group often mixes lanes inside and outside the fast range.
        values.push_back(static_cast<std::uint32_t>(i % 3 == 0 ? rng() : rng() % 5000u));
    }
    const double scales[][2] = {{0.37, 0.0},
                                {2.5, 0.5},
                                {1.0, 0.5},
                                {2.0, 0.5},
                                {1.0, 0.0},
                                {100.0, 0.5},
                                {-1.0, 0.0},
                                {-0.25, 0.5},
                                {1e10, 0.0},
                                {3e-10, 0.5},
                                {0.999999, 0.5},
                                {1.0 / 3.0, 0.5},
                                {std::numeric_limits<double>::infinity(), 0.0},
                                {std::nan(""), 0.5}};
    for (const auto path : runnablePaths()) {
        for (const auto& [factor, offset] : scales) {
            // The shift does two jobs: it shortens the count from 215 to 214 and 213, which varies
            // the remainder after full groups, and its parity chooses the even or odd start
            // address.
            for (std::size_t shift = 0; shift < 3; ++shift) {
                std::vector<std::uint8_t> bytes(1 + 4 * values.size());
                std::memcpy(bytes.data() + (shift % 2), values.data(), 4 * values.size());
                const std::size_t count = values.size() - shift;
                // Also copied elsewhere, to the other alignment.
                std::vector<std::uint8_t> copy(1 + 4 * count);
                const IntensityScale scale{true, factor, offset};
                // Must come before the scaling in place, which overwrites the source that this
                // call reads.
                qorv::io::ravo::detail::copyScaledIntensities(
                    bytes.data() + (shift % 2), count, copy.data() + 1 - (shift % 2), scale, path);
                qorv::io::ravo::detail::scaleIntensities(bytes.data() + (shift % 2), count, scale,
                                                         path);
                for (std::size_t i = 0; i < count; ++i) {
                    std::uint32_t scaled;
                    std::memcpy(&scaled, bytes.data() + (shift % 2) + 4 * i, sizeof scaled);
                    ASSERT_EQ(scaled, normalizeIntensity(values[i], factor, offset))
                        << static_cast<int>(path) << ": " << values[i] << " * " << factor << " + "
                        << offset;
                    // Both results are checked against the unscaled values, so an error in the
                    // copying form cannot hide behind the same error in the other.
                    std::memcpy(&scaled, copy.data() + 1 - (shift % 2) + 4 * i, sizeof scaled);
                    ASSERT_EQ(scaled, normalizeIntensity(values[i], factor, offset))
                        << static_cast<int>(path) << ": " << values[i];
                }
            }
        }
    }
}

// The factor and offset of each normalisation from the frame's times, applied as the decoders
// apply them; the frame's information is read only where a factor needs it.
TEST(Normalizers, ResolvedFromTheFrameTimes) {
    using qorv::io::ravo::NormalizationType;
    // Offers just what resolveNormalization asks of a reader, and counts how often the frame's
    // information is fetched.
    struct Reader {
        qorv::io::ravo::detail::FrameInfo info;
        NormalizationType automatic;
        int frameInfoReads = 0;
        NormalizationType getDefaultNormalizationType() const { return automatic; }
        const qorv::io::ravo::detail::FrameInfo& getFrameInfo(std::int64_t) {
            ++frameInfoReads;
            return info;
        }
    };
    struct Case {
        NormalizationType type;
        double accumulationTime, rampTime;
        std::uint32_t seven;  // what 7 becomes
        double offset;
        int frameInfoReads;
    };
    // With times 100 and 50 the factor is 0.5, so 7 becomes 3, or 4 when rounded; scaling an
    // accumulation time of 50 to 100 ms doubles it to 14. An accumulation time of 0 cannot be
    // divided by, and 7 then stays 7, though the frame's information has still been read once.
    const Case cases[] = {
        {NormalizationType::None, 100, 50, 7, 0.0, 0},
        {NormalizationType::DutyCycle, 100, 50, 3, 0.0, 1},
        {NormalizationType::DutyCycleRounded, 100, 50, 4, 0.5, 1},
        {NormalizationType::AccumulationTime100ms, 50, 10, 14, 0.5, 1},
        {NormalizationType::DutyCycle, 0, 50, 7, 0.0, 1},
        {NormalizationType::DutyCycleRounded, 0, 50, 7, 0.5, 1},
        {NormalizationType::AccumulationTime100ms, 0, 50, 7, 0.5, 1},
    };
    for (const Case& c : cases) {
        // The second round requests Automatic and lets the reader's default name the type, which
        // must resolve to the same factor and offset.
        for (const bool automatic : {false, true}) {
            Reader reader{{16, c.accumulationTime, c.rampTime, -1}, c.type};
            const auto resolved = qorv::io::ravo::detail::resolveNormalization(
                reader, 3, automatic ? NormalizationType::Automatic : c.type);
            // Only None counts as unscaled. A zero accumulation time still reports scaled,
            // although the intensity comes out unchanged.
            EXPECT_EQ(resolved.scaled, c.type != NormalizationType::None);
            EXPECT_EQ(resolved.offset, c.offset);
            EXPECT_EQ(
                qorv::io::ravo::detail::normalizeIntensity(7, resolved.factor, resolved.offset),
                c.seven)
                << static_cast<int>(c.type) << " " << c.accumulationTime;
            EXPECT_EQ(reader.frameInfoReads, c.frameInfoReads);
        }
    }
    Reader reader{{}, NormalizationType::None};
    try {
        // The cast produces a value that stands for no known normalisation, which must be refused
        // and not treated as None.
        qorv::io::ravo::detail::resolveNormalization(reader, 3, static_cast<NormalizationType>(7));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "decodeScanRange() : Unknown NormalizationType");
    }
    // The refusal comes before the frame's information is fetched.
    EXPECT_EQ(reader.frameInfoReads, 0);
}

}  // namespace
