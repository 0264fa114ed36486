/*
 * Checks the container that stores scans as index and intensity entries, and the projector that
 * sums those scans into a dense profile. The frame tests reserve, fill and commit scans, then look
 * at sizes, capacities and refusals. The projector tests set a window first, project whole frames
 * into it and compare the sums. Small hand-written scans keep each expected number easy to work
 * out.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "qorv/algorithm/datastructures/dataframe/DataFrame.hpp"
#include "qorv/algorithm/process-frames/FullProfileProjector.hpp"
#include "qorv/test/ErrorText.hpp"

namespace qorv::algorithm::testing {
namespace {

using Frame = DataFrame<int, int>;

// Space is reserved from the number of indices alone, so both vectors must have the same length; a
// longer values vector would write past the reservation. The scan counts only once it is
// committed.
void writeScan(Frame& frame, const std::vector<int>& indices, const std::vector<int>& values) {
    const auto [at, valuesAt] = frame.startWriteScan(indices.size());
    std::copy(indices.begin(), indices.end(), at);
    std::copy(values.begin(), values.end(), valuesAt);
    frame.commitScan();
}

TEST(DataFrame, GrowsExactlyToWhatTheWritesNeedAndKeepsTheScans) {
    Frame frame(0, 0, true);
    // An empty scan takes up a scan slot but no entries.
    frame.startWriteScan(0);
    frame.commitScan();
    EXPECT_EQ(frame.scanCapacity(), 1u);
    EXPECT_EQ(frame.entryCapacity(), 0u);
    writeScan(frame, {3, 7}, {30, 70});
    writeScan(frame, {1, 2, 9}, {10, 20, 90});
    EXPECT_EQ(frame.numScans(), 3u);
    // Two entries plus three: the capacity is the exact need, with no spare room from doubling.
    EXPECT_EQ(frame.entryCapacity(), 5u);
    EXPECT_EQ(frame.scanSize(0), 0u);
    EXPECT_EQ(frame.scanSize(1), 2u);
    EXPECT_EQ(frame.scanIndices(2)[2], 9);
    EXPECT_EQ(frame.scanIntensities(1)[1], 70);

    // Reset forgets the scans and keeps the storage: the same writes allocate nothing more.
    frame.reset();
    EXPECT_EQ(frame.numScans(), 0u);
    writeScan(frame, {5}, {50});
    EXPECT_EQ(frame.entryCapacity(), 5u);
    EXPECT_EQ(frame.scanIndices(0)[0], 5);
}

TEST(DataFrame, ScanCommittedWithFewerEntriesThanReservedEndsThere) {
    Frame frame(0, 0, true);
    auto [at, valuesAt] = frame.startWriteScan(3);
    at[0] = 4;
    valuesAt[0] = 40;
    // Three entries were reserved but one is kept. The next scan must start right behind it, so
    // index 6 is the first entry of scan 1 and the two unused places leave no gap.
    frame.commitScan(1);
    writeScan(frame, {6, 8}, {60, 80});
    ASSERT_EQ(frame.numScans(), 2u);
    EXPECT_EQ(frame.scanSize(0), 1u);
    EXPECT_EQ(frame.scanSize(1), 2u);
    EXPECT_EQ(frame.scanIndices(1)[0], 6);
    EXPECT_EQ(frame.scanIntensities(1)[1], 80);
}

TEST(DataFrame, WithoutReallocationRefusesGrowthAndStaysIntact) {
    // Room for one scan and ten entries. Nine entries leave one free, so the refusal below comes
    // from the scan limit and not from the entry limit.
    Frame frame(1, 10, false);
    writeScan(frame, std::vector<int>(9, 4), std::vector<int>(9, 40));
    EXPECT_EQ(qorv::test::errorText<std::runtime_error>([&] { frame.startWriteScan(1); }),
              "reallocation of dataframe not allowed");
    EXPECT_EQ(frame.numScans(), 1u);
    EXPECT_EQ(frame.scanSize(0), 9u);
    EXPECT_EQ(frame.scanIntensities(0)[8], 40);

    // Entries beyond the capacity are refused as well; exactly the capacity fits.
    Frame full(2, 10, false);
    writeScan(full, std::vector<int>(10, 1), std::vector<int>(10, 1));
    EXPECT_EQ(qorv::test::errorText<std::runtime_error>([&] { full.startWriteScan(1); }),
              "reallocation of dataframe not allowed");
}

TEST(DataFrame, ScanRangeIsCheckedAgainstTheWrittenScans) {
    Frame frame(0, 0, true);
    writeScan(frame, {1}, {1});
    writeScan(frame, {2}, {2});
    EXPECT_NO_THROW(frame.testScanRange(1));
    // With two scans written, 2 is the first index past the end and 100 lies far beyond it.
    for (const std::uint64_t idx : {std::uint64_t{2}, std::uint64_t{100}}) {
        EXPECT_EQ(qorv::test::errorText<std::out_of_range>([&] { frame.scanSize(idx); }),
                  "DataFrame::testScanRange(size_t idx): index is out of range");
    }
}

TEST(FullProfileProjector, AddsEntriesInsideTheWindowAndIgnoresTheRest) {
    Frame frame(0, 0, true);
    writeScan(frame, {9, 10, 14, 15}, {1, 2, 3, 4});
    writeScan(frame, {-5, 10, 100}, {5, 6, 7});
    FullProfileProjector<int> projector;
    // The window starts at 10 and is 5 long, so it covers 10 to 14. Index 10 gets 2 + 6 = 8 and
    // index 14 gets 3, while -5, 9, 15 and 100 fall outside.
    projector.setParameters(10, 5);
    projector.project(frame);
    EXPECT_EQ(projector.profile(), (std::vector<int>{8, 0, 0, 0, 3}));
}

TEST(FullProfileProjector, ResizingKeepsTheSumsAndAddsZeros) {
    Frame frame(0, 0, true);
    writeScan(frame, {0, 49}, {11, 12});
    FullProfileProjector<int> projector;
    projector.setParameters(0, 50);
    projector.project(frame);
    projector.setParameters(0, 100);
    ASSERT_EQ(projector.profile().size(), 100u);
    EXPECT_EQ(projector.profile()[0], 11);
    EXPECT_EQ(projector.profile()[49], 12);
    // 48 zeros lie between the two sums and 50 more come from the growth.
    EXPECT_EQ(std::count(projector.profile().begin(), projector.profile().end(), 0), 98);
}

TEST(FullProfileProjector, SumsSaturateAtTheInt32Range) {
    constexpr int kMax = std::numeric_limits<int>::max();
    Frame frame(0, 0, true);
    // Index 0 reaches the maximum exactly with the second scan and must stay there when the third
    // adds 1. Index 1 would come to 4,000,000,000, past the limit of 2,147,483,647, in a single
    // step.
    writeScan(frame, {0, 1}, {kMax - 1, 2'000'000'000});
    writeScan(frame, {0, 1}, {1, 2'000'000'000});
    writeScan(frame, {0}, {1});
    FullProfileProjector<int> projector;
    projector.setParameters(0, 2);
    projector.project(frame);
    EXPECT_EQ(projector.profile(), (std::vector<int>{kMax, kMax}));
}

// A profile handed on to another projector must read as fresh zeros there, whatever the earlier
// spectrum (or the host it went to) left in it.
TEST(FullProfileProjector, ProfileReusedForAnotherSpectrumHoldsOnlyThatSpectrum) {
    Frame first(0, 0, true);
    writeScan(first, {0, 15, 16, 1023, 1024, 4999}, {1, 2, 3, 4, 5, 6});
    FullProfileProjector<int> earlier;
    earlier.setParameters(0, 5000);
    earlier.project(first);
    std::vector<int> handedOn = earlier.releaseProfile();
    ASSERT_EQ(handedOn.size(), 5000u);
    EXPECT_EQ(earlier.size(), 0u);
    // Neither frame has an entry at 2500, so this value goes away only if the adopted storage is
    // cleared.
    handedOn[2500] = 77;  // written by whoever held it

    Frame second(0, 0, true);
    writeScan(second, {17, 3000, 5500}, {7, 8, 9});
    FullProfileProjector<int> reused;
    reused.adoptStorage(std::move(handedOn));
    // The new size exceeds the 5000 adopted values, so the reused part and the newly grown part
    // must both read as zeros before the sums are added.
    reused.setParameters(0, 6000);
    reused.project(second);
    FullProfileProjector<int> fresh;
    fresh.setParameters(0, 6000);
    fresh.project(second);
    EXPECT_EQ(reused.profile(), fresh.profile());
}

TEST(FullProfileProjector, FixedCapacityBoundsTheSize) {
    FullProfileProjector<int> projector(1000);
    EXPECT_NO_THROW(projector.setParameters(0, 1000));
    // The limit itself is allowed and one more is refused. The refused call leaves the earlier
    // size in place.
    EXPECT_EQ(
        qorv::test::errorText<std::invalid_argument>([&] { projector.setParameters(0, 1001); }),
        "Fixed capacity (1000) exceeded.");
    EXPECT_EQ(projector.size(), 1000u);
}

}  // namespace
}  // namespace qorv::algorithm::testing
