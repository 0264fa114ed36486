/*
 * Holds the sparse sums of a frame's scans against the dense projector, which serves as the
 * reference. Both forms get the same window and the same frames in the same order; the sparse
 * entries are then spread into a dense vector and compared value by value. The order matters
 * because sums saturate at the int range, so the same additions in another order can end in
 * another value.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "qorv/algorithm/datastructures/dataframe/DataFrame.hpp"
#include "qorv/algorithm/process-frames/FullProfileProjector.hpp"
#include "qorv/algorithm/process-frames/SparseProfile.hpp"

namespace qorv::algorithm::testing {
namespace {

using Frame = DataFrame<int, int>;
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::lowest();

// Both vectors must have the same length: the scan is sized by the indices, and commitScan()
// closes it with just that many entries.
void writeScan(Frame& frame, const std::vector<int>& indices, const std::vector<int>& values) {
    const auto [at, valuesAt] = frame.startWriteScan(indices.size());
    std::copy(indices.begin(), indices.end(), at);
    std::copy(values.begin(), values.end(), valuesAt);
    frame.commitScan();
}

// Positions count from the start of the window, not from index 0 of the frame. Values are assigned
// rather than added, so a position listed twice would lose its first value; strictlyAscending() is
// what rules that out.
std::vector<int> dense(SparseProfile& profile) {
    std::vector<int> y(profile.size(), 0);
    for (const SparseEntry& e : profile.entries()) {
        y[e.position] = e.value;
    }
    return y;
}

bool strictlyAscending(const std::vector<SparseEntry>& entries) {
    return std::adjacent_find(entries.begin(), entries.end(),
                              [](const SparseEntry& a, const SparseEntry& b) {
                                  // With >= an equal neighbour counts as a fault too, so this
                                  // proves the positions unique as well as sorted.
                                  return a.position >= b.position;
                              }) == entries.end();
}

TEST(SparseProfile, KeepsTheWindowAndSaturatesInProjectionOrderLikeTheDenseProjector) {
    Frame frame(0, 0, true);
    // Below and beyond the window, repeated positions, sums that saturate upwards and then
    // come back down (the order of the additions decides those).
    writeScan(frame, {9, 10, 14, 15, 12}, {1, 2, 3, 4, kMax});
    writeScan(frame, {-5, 10, 100, 12, 13}, {5, 6, 7, 10, kMin});
    writeScan(frame, {12, 13, 13}, {-20, kMin, 30});
    FullProfileProjector<int> projector;
    SparseProfile sparse;
    // The window holds the indices 10 to 14, so 9, 15, -5 and 100 are dropped.
    projector.setParameters(10, 5);
    sparse.setParameters(10, 5);
    projector.project(frame);
    sparse.project(frame);
    // Index 12 goes kMax, then + 10 stays at kMax, then - 20 gives kMax - 20; a sum clamped only
    // at the end would give kMax - 10. Index 13 goes kMin, stays at kMin, then rises to kMin + 30.
    EXPECT_EQ(dense(sparse), (std::vector<int>{8, 0, kMax - 20, kMin + 30, 3}));
    EXPECT_EQ(dense(sparse), projector.profile());
}

// Every operation the readers use, in random order, on both forms: the dense form of the sparse
// sums must equal the dense projector's profile after each step.
TEST(SparseProfile, RandomProjectionsEqualTheDenseProjector) {
    std::mt19937 rng(23);
    for (int round = 0; round < 200; ++round) {
        FullProfileProjector<int> projector;
        SparseProfile sparse;
        std::uint64_t size = 0;
        const bool large = round % 4 == 0;  // sums far beyond the int32 range
        const bool negative = round % 5 == 0;
        // Most values on a few positions: the buckets of the sort overflow.
        const bool crowded = round % 7 == 0;
        for (int step = 0; step < 6; ++step) {
            const auto offset = std::uniform_int_distribution<std::uint64_t>(0, 40)(rng);
            // In every third round the window may shrink between steps, even to nothing; in the
            // others it only grows or stays. Both objects live through the six steps without a
            // clear().
            size = round % 3 == 0
                       ? std::uniform_int_distribution<std::uint64_t>(0, 3000)(rng)
                       : std::max<std::uint64_t>(
                             size, std::uniform_int_distribution<std::uint64_t>(0, 3000)(rng));
            projector.setParameters(offset, size);
            sparse.setParameters(offset, size);
            Frame frame(0, 0, true);
            const int scans = std::uniform_int_distribution<int>(0, 30)(rng);
            for (int s = 0; s < scans; ++s) {
                const int count = std::uniform_int_distribution<int>(0, 80)(rng);
                std::vector<int> indices;
                std::vector<int> values;
                std::uniform_int_distribution<int> value(negative ? -1000 : 1, large ? kMax : 1000);
                for (int k = 0; k < count; ++k) {
                    // Indices run from below the smallest offset to past the largest window end,
                    // 40 + 3000. In crowded rounds only the entries 0 and 50 of a scan may lie
                    // above 60.
                    std::uniform_int_distribution<int> index(-50,
                                                             crowded && k % 50 != 0 ? 60 : 3200);
                    indices.push_back(index(rng));
                    values.push_back(value(rng));
                }
                if (s % 2 == 0) {
                    std::sort(indices.begin(), indices.end());  // as scans usually come
                }
                writeScan(frame, indices, values);
            }
            projector.project(frame);
            sparse.project(frame);
            // The entries are read after every second step only, so the sparse form also has to
            // carry its sums over a projection whose result nobody asked for.
            if (step % 2 == 1) {
                ASSERT_TRUE(strictlyAscending(sparse.entries()));
                ASSERT_EQ(dense(sparse), projector.profile()) << round << " " << step;
            }
        }
        // Nothing was projected since the check of step 5: reading the entries again must not
        // change them.
        ASSERT_EQ(dense(sparse), projector.profile()) << round;
    }
}

TEST(SparseProfile, ClearForgetsTheSumsAndTheWindow) {
    Frame frame(0, 0, true);
    writeScan(frame, {1, 2}, {3, 4});
    SparseProfile sparse;
    sparse.setParameters(0, 10);
    sparse.project(frame);
    sparse.clear();
    EXPECT_EQ(sparse.size(), 0u);
    EXPECT_TRUE(sparse.entries().empty());
    sparse.setParameters(0, 10);
    sparse.project(frame);
    // The same frame again gives 3 and 4; sums left over from before clear() would make them 6 and
    // 8.
    EXPECT_EQ(dense(sparse), (std::vector<int>{0, 3, 4, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace qorv::algorithm::testing
