/*
 * Checks the search for peaks in summed profiles, over dense vectors and over SparseProfile, with
 * widths that grow with the index. Small hand-made profiles pin exact positions, heights and sums;
 * Gaussian profiles are held against slopes and window sums added up sample by sample. Randomised
 * tests then require the dense search, the sparse search and the search over every index to agree
 * exactly. findSumPeaks extends the width table it is given when the profile needs it, whereas
 * partial_sum_calculations and locateSumPeaks are handed a table that was extended beforehand, so
 * the order of the calls matters.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "qorv/algorithm/process-frames/FullProfileProjector.hpp"
#include "qorv/algorithm/process-frames/SparseProfile.hpp"
#include "qorv/algorithm/process-frames/SumPeakFinder.hpp"
#include "qorv/test/ErrorText.hpp"

namespace qorv::algorithm::testing {
namespace {

// c0 equal to the time delay: width 1 below 30001, 3 below 90001, 5 below 150001, ...
constexpr double kWidthParameter = 15000.0;
// Returned by value, so a test that asks for its own table sees none of the extensions made by
// another.
WidthTable defaultWidths() {
    return WidthTable(2.0e4, 2.0e4, 100.0, kWidthParameter);
}

struct Peaks {
    std::vector<double> positions;
    std::vector<float> heights;
    std::vector<float> sums;
};

// The sink only points at the vectors of `peaks`, which the search fills. The offset is the index
// of the profile's first value: it is added to the reported positions and also decides which
// widths apply. The threshold 0 keeps out peaks of height 0.
Peaks findPeaks(WidthTable& widths, const std::vector<int>& profile, std::uint64_t offset = 0) {
    Peaks peaks;
    findSumPeaks(widths, profile, offset,
                 PeakSink{&peaks.positions, &peaks.heights, &peaks.sums, 0.0F});
    return peaks;
}

// Starts from a fresh table on each call; use the other overload to see how a table changes or to
// share it.
Peaks findPeaks(const std::vector<int>& profile) {
    WidthTable widths = defaultWidths();
    return findPeaks(widths, profile);
}

// The independent reference: the width that applies at index i taken straight from its
// definition, and the slope and window sums of that width added up sample by sample.
std::uint64_t referenceWidth(std::uint64_t i) {
    // Widths are odd and the upper limit is inclusive: index 30000 still has width 1, 30001 has
    // width 3. The loop has no largest width, unlike the table, which throws when it runs out.
    for (std::uint64_t w = 1;; w += 2) {
        if (static_cast<double>(i) <= std::floor(2.0 * kWidthParameter * static_cast<double>(w))) {
            return w;
        }
    }
}
// Both ends are included. The sums are whole numbers held in double, exact far beyond the int
// range, which is what lets the tests compare with EXPECT_EQ.
double directSum(const std::vector<int>& y, std::uint64_t first, std::uint64_t last) {
    double sum = 0.0;
    for (std::uint64_t j = first; j <= last; ++j) {
        sum += y[j];
    }
    return sum;
}
// The h samples after i minus the h samples up to and including i, divided by h. Width 1 gives h =
// 1 and y[i + 1] - y[i]; width 3 gives h = 2 and the samples i - 1 to i + 2. The index must be at
// least h - 1, as the unsigned start would wrap below 0.
double referenceSlope(const std::vector<int>& y, std::uint64_t i) {
    const std::uint64_t h = referenceWidth(i) / 2 + 1;
    return (directSum(y, i + 1, i + h) - directSum(y, i + 1 - h, i)) / static_cast<double>(h);
}
// The window lies around the gap between i and i + 1 and has 2 m - 2 samples. As m is at least 3,
// the widths 1, 3 and 5 all sum the four samples i - 1 to i + 2; width 7 is the first to take six.
double referenceWindowSum(const std::vector<int>& y, std::uint64_t i) {
    const std::uint64_t m = std::max<std::uint64_t>(referenceWidth(i) / 2 + 1, 3);
    return directSum(y, i + 2 - m, i + m - 1);
}

struct GaussianCase {
    const char* region;
    double centre;
    double sigma;
    // The width expected at the centre. A test asserts it against referenceWidth(), so a moved
    // centre cannot silently leave its region.
    std::uint64_t width;
};
// googletest finds this by its name and signature and prints the region in messages in place of
// the raw bytes of the struct.
void PrintTo(const GaussianCase& c, std::ostream* out) {
    *out << c.region;
}

// Most centres lie off the middle between two samples, so that one sample is clearly the nearest
// to the peak.
const GaussianCase kGaussians[] = {
    {"Width1", 15000.3, 1.0, 1},  {"Width1Wide", 20000.65, 2.5, 1},
    {"Width3", 60000.6, 2.0, 3},  {"Width3Narrow", 45000.2, 1.2, 3},
    {"Width5", 120000.4, 3.0, 5}, {"Width5Wide", 130000.7, 4.5, 5},
};

// Long enough for the last region under test: its widest case, shifted by 40 sigma to 130180.7,
// still ends well inside.
constexpr std::uint64_t kGaussianProfileLength = 160000;
constexpr double kAmplitude = 1.0e5;

// The cut at 12 sigma loses nothing: with an amplitude of 1e5 the rounded values are already 0
// from about 5 sigma. The centre must be more than 12 sigma above 0, since the start is converted
// to an unsigned index.
std::vector<int> gaussianProfile(const GaussianCase& c) {
    std::vector<int> y(kGaussianProfileLength, 0);
    const auto first = static_cast<std::uint64_t>(c.centre - 12.0 * c.sigma);
    const auto last = static_cast<std::uint64_t>(c.centre + 12.0 * c.sigma);
    for (std::uint64_t j = first; j <= last; ++j) {
        const double z = (static_cast<double>(j) - c.centre) / c.sigma;
        y[j] = static_cast<int>(std::lround(kAmplitude * std::exp(-0.5 * z * z)));
    }
    return y;
}

class GaussianPeaks : public ::testing::TestWithParam<GaussianCase> {};

TEST_P(GaussianPeaks, SlopeAndWindowSumsMatchTheDirectSums) {
    const GaussianCase c = GetParam();
    ASSERT_EQ(referenceWidth(static_cast<std::uint64_t>(c.centre)), c.width);
    const std::vector<int> y = gaussianProfile(c);
    WidthTable widths = defaultWidths();
    // The table has to cover the profile before the partial sums are taken, as they are not what
    // extends it here.
    widths.setWidths(kGaussianProfileLength + 5000);
    std::vector<double> S, D, W;
    partial_sum_calculations(y, y.size(), 0, widths, S, D, W);
    const auto around = static_cast<std::uint64_t>(c.centre);
    for (std::uint64_t i = around - 20; i <= around + 20; ++i) {
        EXPECT_EQ(D[i], referenceSlope(y, i)) << "at " << i;
        EXPECT_EQ(W[i], referenceWindowSum(y, i)) << "at " << i;
    }
}

TEST_P(GaussianPeaks, OnePeakAtTheCentreWithTheTopSampleAndTheBestWindowSum) {
    const GaussianCase c = GetParam();
    const std::vector<int> y = gaussianProfile(c);
    const Peaks peaks = findPeaks(y);
    ASSERT_EQ(peaks.positions.size(), 1u);
    // Having a single peak in 160000 samples also shows that the changes of width along the zeros
    // create none.
    EXPECT_NEAR(peaks.positions[0], c.centre, 0.5);

    const auto top = static_cast<std::uint64_t>(std::lround(c.centre));
    EXPECT_EQ(peaks.heights[0], static_cast<float>(*std::max_element(y.begin(), y.end())));
    double bestWindow = 0.0;
    // The search may settle on either side of the top sample, so the expected sum is the best
    // window within three indices of it rather than that of one fixed index.
    for (std::uint64_t i = top - 3; i <= top + 3; ++i) {
        bestWindow = std::max(bestWindow, referenceWindowSum(y, i));
    }
    EXPECT_EQ(peaks.sums[0], static_cast<float>(bestWindow));
}

TEST_P(GaussianPeaks, ThreeSeparatedPeaksInOneProfileAreFoundInOrder) {
    const GaussianCase c = GetParam();
    std::vector<int> y(kGaussianProfileLength, 0);
    // Non-zero samples reach about 5 sigma from a centre, so neighbours 40 sigma apart leave a
    // stretch of zeros between them.
    const double spacing = 40.0 * c.sigma;
    for (int k = -1; k <= 1; ++k) {
        const std::vector<int> one =
            gaussianProfile({c.region, c.centre + k * spacing, c.sigma, c.width});
        std::transform(y.begin(), y.end(), one.begin(), y.begin(), std::plus<>());
    }
    const Peaks peaks = findPeaks(y);
    ASSERT_EQ(peaks.positions.size(), 3u);
    for (int k = -1; k <= 1; ++k) {
        EXPECT_NEAR(peaks.positions[static_cast<std::size_t>(k + 1)], c.centre + k * spacing, 0.5);
    }
}

// Becomes the last part of the test name, so the regions must be unique and made of letters and
// digits.
std::string regionName(const ::testing::TestParamInfo<GaussianCase>& param) {
    return param.param.region;
}
INSTANTIATE_TEST_SUITE_P(Regions, GaussianPeaks, ::testing::ValuesIn(kGaussians), regionName);

// The values must fit: at + values.size() may not exceed the length, or the copy runs past the
// end.
std::vector<int> zeroProfileWith(std::uint64_t length, std::uint64_t at,
                                 const std::vector<int>& values) {
    std::vector<int> y(length, 0);
    std::copy(values.begin(), values.end(), y.begin() + static_cast<std::ptrdiff_t>(at));
    return y;
}

TEST(SumPeakFinder, SymmetricTriangleInTheWidthOneRegion) {
    // The longer profile brings larger widths into the table, which must not touch a peak in the
    // width-1 region.
    for (const std::uint64_t length : {std::uint64_t{1000}, std::uint64_t{100000}}) {
        const Peaks peaks = findPeaks(zeroProfileWith(length, 100, {0, 10, 20, 10, 0}));
        ASSERT_EQ(peaks.positions.size(), 1u) << length;
        // The slopes before and after the top are equal and opposite, so the position falls
        // exactly on the sample. The window of four samples holds 10 + 20 + 10 and one zero, hence
        // the sum 40.
        EXPECT_EQ(peaks.positions[0], 102.0);
        EXPECT_EQ(peaks.heights[0], 20.0F);
        EXPECT_EQ(peaks.sums[0], 40.0F);
    }
}

TEST(SumPeakFinder, SingleValueProfileIsOnePeakUnlessZero) {
    const Peaks seven = findPeaks({7});
    ASSERT_EQ(seven.positions.size(), 1u);
    EXPECT_EQ(seven.positions[0], 0.0);
    EXPECT_EQ(seven.heights[0], 7.0F);
    EXPECT_EQ(seven.sums[0], 7.0F);

    WidthTable widths = defaultWidths();
    const Peaks atOffset = findPeaks(widths, {7}, 250);
    ASSERT_EQ(atOffset.positions.size(), 1u);
    // The value stands at profile index 0, so its position is the offset itself.
    EXPECT_EQ(atOffset.positions[0], 250.0);

    EXPECT_TRUE(findPeaks({0}).positions.empty());
}

TEST(SumPeakFinder, FlatProfilesHaveNoPeaks) {
    // Length 6 is the shortest searched without margins at width 1, since 3 * (1 + 1) = 6; the
    // lengths below it are searched between zeros. At 50000 the profile also crosses from width 1
    // to width 3.
    for (const std::uint64_t length : {std::uint64_t{0}, std::uint64_t{2}, std::uint64_t{5},
                                       std::uint64_t{6}, std::uint64_t{50000}}) {
        EXPECT_TRUE(findPeaks(std::vector<int>(length, 0)).positions.empty()) << length;
    }
    // Long enough to be searched without zero margins: a constant has no slope anywhere.
    for (const std::uint64_t length : {std::uint64_t{6}, std::uint64_t{50000}}) {
        EXPECT_TRUE(findPeaks(std::vector<int>(length, 42)).positions.empty()) << length;
    }
    // A short constant stands between the zero margins: one peak in its middle.
    const Peaks box = findPeaks(std::vector<int>(5, 42));
    ASSERT_EQ(box.positions.size(), 1u);
    EXPECT_NEAR(box.positions[0], 2.0, 0.5);
    // The window takes four of the five samples.
    EXPECT_EQ(box.sums[0], 4 * 42.0F);
}

TEST(SumPeakFinder, DescentAtTheStartIsNoPeak) {
    // Long enough for the unpadded path: the slope at index 0 is negative and nothing rose.
    std::vector<int> y(1000, 0);
    for (int k = 0; k < 10; ++k) {
        y[static_cast<std::size_t>(k)] = 100 - 10 * k;
    }
    EXPECT_TRUE(findPeaks(y).positions.empty());
}

// Five values are too few for the unpadded search, so zeros stand on both sides and the ends can
// rise and fall like any other peak. Compare DescentAtTheStartIsNoPeak, where a longer profile
// gives no peak at its start. At offset 7000 the width is still 1.
TEST(SumPeakFinder, PeaksAtBothEndsOfAShortProfile) {
    for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{7000}}) {
        WidthTable widths = defaultWidths();
        const Peaks peaks = findPeaks(widths, {9, 2, 0, 2, 9}, offset);
        ASSERT_EQ(peaks.positions.size(), 2u);
        EXPECT_NEAR(peaks.positions[0], static_cast<double>(offset), 0.5);
        EXPECT_NEAR(peaks.positions[1], static_cast<double>(offset + 4), 0.5);
        EXPECT_EQ(peaks.heights, (std::vector<float>{9.0F, 9.0F}));
    }
}

TEST(SumPeakFinder, ThresholdKeepsOnlyHigherPeaks) {
    const std::vector<int> y =
        zeroProfileWith(200, 50, {0, 5, 10, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 60, 30, 0});
    WidthTable widths = defaultWidths();
    Peaks peaks;
    // The smaller peak is exactly as high as the threshold, 10, and is left out: a peak has to be
    // higher, not equal.
    findSumPeaks(widths, y, 0, PeakSink{&peaks.positions, &peaks.heights, &peaks.sums, 10.0F});
    EXPECT_EQ(peaks.heights, (std::vector<float>{60.0F}));
}

TEST(SumPeakFinder, SumsBeyondTheInt32RangeStayExact) {
    // A plateau of large intensities wraps a 32-bit running total within two samples.
    constexpr int kBig = 2'000'000'000;
    std::vector<int> y(2000, kBig);
    y[1000] = std::numeric_limits<int>::max();
    const Peaks peaks = findPeaks(y);
    // The plateau itself has no slope; only the one sample 147,483,647 above it makes a peak.
    ASSERT_EQ(peaks.positions.size(), 1u);
    EXPECT_NEAR(peaks.positions[0], 1000.0, 0.5);
    EXPECT_EQ(peaks.heights[0], static_cast<float>(std::numeric_limits<int>::max()));
    // The window holds the top sample and three of the plateau, 8,147,483,647 in all, nearly four
    // times the largest int.
    EXPECT_EQ(peaks.sums[0], static_cast<float>(3.0 * kBig + std::numeric_limits<int>::max()));
}

TEST(SumPeakFinder, WidthTableIsExtendedOnlyWhenTheProfileIsNotCovered) {
    WidthTable widths = defaultWidths();
    findPeaks(widths, std::vector<int>(100, 0));
    // An extension goes 5000 beyond the length that asked for it: 100 + 5000.
    EXPECT_EQ(widths.coverage(), 5100u);
    // Offset and length count together: 20 + 50 = 70 is covered, so the table stays as it is.
    findPeaks(widths, std::vector<int>(50, 0), 20);
    EXPECT_EQ(widths.coverage(), 5100u);
    // One value more than the coverage of 5100 is enough to extend the table, to 5101 + 5000.
    findPeaks(widths, std::vector<int>(5101, 0));
    EXPECT_EQ(widths.coverage(), 10101u);
}

TEST(SumPeakFinder, UncoverableProfileReportsTheWidthTableError) {
    // The second argument is 1e9 above the first, at an index step of 1, which puts even index 0
    // out of reach of the largest width.
    WidthTable widths(0.0, 1.0e9, 1.0, 1.0);
    EXPECT_EQ(qorv::test::errorText<std::runtime_error>([&] {
                  findPeaks(widths, {1, 2, 1});
              }),
              "setWidths() reached maximum width.");
}

TEST(SumPeakFinder, PartialSumsRefuseMoreValuesThanGiven) {
    // Extended first and then held as const, so the refusal can come only from the count: four
    // values are asked for and three given.
    const WidthTable widths = [] {
        WidthTable w = defaultWidths();
        w.setWidths(100);
        return w;
    }();
    std::vector<double> S, D, W;
    EXPECT_EQ(qorv::test::errorText<std::invalid_argument>([&] {
                  partial_sum_calculations({1, 2, 3}, 4, 0, widths, S, D, W);
              }),
              "there are less y values than specified");
}

// The finder visits only the indices near non-zero values, and the finder over a sparse
// profile only the values; on every kind of profile both must give exactly what the slopes and
// window sums of every index give.
TEST(SumPeakFinder, SparseSearchEqualsTheSearchOverEveryIndex) {
    std::mt19937 rng(7);
    const double widthParameters[] = {1.0, 3.0, 10.0, 50.0, 15000.0};
    const double bases[] = {0.0, 37.5, -120.0};
    const std::uint64_t offsets[] = {0, 17, 1000};
    const double densities[] = {0.002, 0.05, 0.3, 1.0};
    int compared = 0;
    std::size_t peaksCompared = 0;
    // The four parameters step at different rates, 5 * 3 * 3 * 4 = 180 combinations, so 360 rounds
    // visit each one twice with other random profiles.
    for (int round = 0; round < 360; ++round) {
        const double widthParameter = widthParameters[round % 5];
        const double base = bases[(round / 5) % 3];
        const std::uint64_t offset = offsets[(round / 15) % 3];
        const double density = densities[(round / 45) % 4];
        WidthTable widths(base, 0.0, 1.0, widthParameter);
        const auto n = std::uniform_int_distribution<std::uint64_t>(1, 6000)(rng);
        std::vector<int> y(n, 0);
        std::bernoulli_distribution present(density);
        // Every seventh round has values near the int limit, whose window sums pass the int32
        // range.
        std::uniform_int_distribution<int> value(1, round % 7 == 0 ? 2'000'000'000 : 5000);
        for (auto& v : y) {
            v = present(rng) ? value(rng) : 0;
        }
        Peaks sparse;
        try {
            findSumPeaks(widths, y, offset,
                         PeakSink{&sparse.positions, &sparse.heights, &sparse.sums, 0.0F});
        } catch (const std::runtime_error&) {
            // With the width parameters 1, 3 and 10 the widths up to 201 reach only about 402,
            // 1206 and 4020 indices, less than the table's reserve of 5000. The parameters 50 and
            // 15000 remain, which is 144 of the 360 rounds.
            continue;  // no table reaches this far: nothing to compare
        }
        // Has to follow the search above, which extended the table: the limit depends on the
        // largest width now in it. With a largest width of 121, for example, profiles below 366
        // values are skipped.
        if (n < 3 * (widths.widths().back() + 1)) {
            continue;  // searched between zero margins, over every index
        }
        // The same profile as one scan of its non-zero values, to feed the sparse form.
        DataFrame<int, int> frame(0, 0, true);
        std::vector<int> at;
        std::vector<int> values;
        for (std::uint64_t j = 0; j < n; ++j) {
            if (y[j] != 0) {
                at.push_back(static_cast<int>(j));
                values.push_back(y[j]);
            }
        }
        const auto [atOut, valuesOut] = frame.startWriteScan(at.size());
        std::copy(at.begin(), at.end(), atOut);
        std::copy(values.begin(), values.end(), valuesOut);
        frame.commitScan();
        FullProfileProjector<int> projector;
        projector.setParameters(0, n);
        projector.project(frame);
        // Makes sure the frame really reproduces y; otherwise a difference further down could come
        // from the input and not from the search.
        ASSERT_EQ(projector.profile(), y);
        SparseProfile sums;
        sums.setParameters(0, n);
        sums.project(frame);
        Peaks fromValues;
        findSumPeaks(widths, sums, offset,
                     PeakSink{&fromValues.positions, &fromValues.heights, &fromValues.sums, 0.0F});
        ASSERT_EQ(fromValues.positions, sparse.positions) << "round " << round;
        ASSERT_EQ(fromValues.heights, sparse.heights) << "round " << round;
        ASSERT_EQ(fromValues.sums, sparse.sums) << "round " << round;
        std::vector<double> S, D, W;
        // The third search works on the slopes and window sums of all indices and skips none, so
        // it is the one the other two are measured by.
        partial_sum_calculations(y, n, offset, widths, S, D, W);
        Peaks dense;
        locateSumPeaks(y, n, D, W, widths, 0, offset,
                       PeakSink{&dense.positions, &dense.heights, &dense.sums, 0.0F});
        ASSERT_EQ(sparse.positions, dense.positions) << "round " << round;
        ASSERT_EQ(sparse.heights, dense.heights) << "round " << round;
        ASSERT_EQ(sparse.sums, dense.sums) << "round " << round;
        ++compared;
        peaksCompared += dense.positions.size();
    }
    // Guards against a test that passes because nearly all rounds were skipped.
    EXPECT_GT(compared, 120);
    EXPECT_GT(peaksCompared, 10000u);
}

// The finder over the sums of a sparse profile against the reference over the dense profile
// of the same sums: partial_sum_calculations and locateSumPeaks over every index (or the dense
// finder between its zero margins for profiles too short for the unpadded search).
struct Contribution {
    int index;
    int value;
};
struct SpectrumKind {
    const char* name;
    std::uint64_t maxLength;
    // Scans sorted by index, as the spectrum readers get them, rather than in random order.
    bool sortedScans;
    // A plain function pointer, so the generators below can capture nothing: all they vary comes
    // from rng and n. The indices they return must lie in [0, n), and they must cope with n = 1.
    std::vector<Contribution> (*generate)(std::mt19937& rng, std::uint64_t n);
};
void PrintTo(const SpectrumKind& kind, std::ostream* out) {
    *out << kind.name;
}

// Rounded Gaussians of the given heights at random centres (within `spread` of `around`, or
// anywhere when spread is 0).
void addGaussians(std::mt19937& rng, std::uint64_t n, int count, double maxHeight,
                  std::vector<Contribution>& out, double around = 0.0, double spread = 0.0) {
    std::uniform_real_distribution<double> sigma(0.3, 5.0);
    std::uniform_real_distribution<double> height(1.0, maxHeight);
    for (int p = 0; p < count; ++p) {
        const double centre =
            spread > 0.0
                ? std::uniform_real_distribution<double>(around - spread, around + spread)(rng)
                : std::uniform_real_distribution<double>(0.0, static_cast<double>(n))(rng);
        const double s = sigma(rng);
        const double top = height(rng);
        // Counted in double because the start can be negative near index 0; an unsigned index
        // would wrap. For very high peaks the cut at 6 sigma is a small step: a height of 2e9
        // still gives about 30 there.
        for (double j = std::ceil(centre - 6.0 * s); j <= centre + 6.0 * s; ++j) {
            if (j < 0.0 || j >= static_cast<double>(n)) {
                continue;
            }
            const double z = (j - centre) / s;
            const auto v = static_cast<int>(std::lround(top * std::exp(-0.5 * z * z)));
            if (v != 0) {
                out.push_back({static_cast<int>(j), v});
            }
        }
    }
}

const SpectrumKind kSpectrumKinds[] = {
    {"RandomSparseEntries", 6000, false,
     [](std::mt19937& rng, std::uint64_t n) {
         std::vector<Contribution> out;
         // May be 0, which gives a profile without any entry.
         const auto count = std::uniform_int_distribution<std::uint64_t>(0, n / 20 + 2)(rng);
         std::uniform_int_distribution<int> index(0, static_cast<int>(n - 1));
         std::uniform_int_distribution<int> value(1, 5000);
         for (std::uint64_t k = 0; k < count; ++k) {
             out.push_back({index(rng), value(rng)});
         }
         return out;
     }},
    {"ClusteredPeaks", 6000, false,
     [](std::mt19937& rng, std::uint64_t n) {
         std::vector<Contribution> out;
         for (int cluster = 0; cluster < 8; ++cluster) {
             const double at =
                 std::uniform_real_distribution<double>(0.0, static_cast<double>(n))(rng);
             // Five peaks within 8 indices of the cluster's centre, with sigmas of up to 5, mostly
             // run into each other.
             addGaussians(rng, n, 5, 1.0e4, out, at, 8.0);
         }
         return out;
     }},
    {"PeaksAtBothEnds", 6000, false,
     [](std::mt19937& rng, std::uint64_t n) {
         std::vector<Contribution> out;
         // At the very ends and within a window's reach of them.
         const auto end = static_cast<double>(n);
         addGaussians(rng, n, 2, 1.0e4, out, 1.0, 1.5);
         addGaussians(rng, n, 2, 1.0e4, out, end - 2.0, 1.5);
         addGaussians(rng, n, 3, 1.0e4, out, 30.0, 30.0);
         addGaussians(rng, n, 3, 1.0e4, out, end - 30.0, 30.0);
         // Whatever the random peaks do, the first and the last index have a value.
         out.push_back({0, 777});
         out.push_back({static_cast<int>(n - 1), 555});
         return out;
     }},
    {"SumsPast2To31", 6000, false,
     [](std::mt19937& rng, std::uint64_t n) {
         std::vector<Contribution> out;
         addGaussians(rng, n, 30, 2.0e9, out);
         // Repeated large contributions saturate at the int32 range in both forms.
         std::uniform_int_distribution<int> index(0, static_cast<int>(n - 1));
         for (int k = 0; k < 20; ++k) {
             const int at = index(rng);
             // Two of these make 3,000,000,000, past the int limit of 2,147,483,647, so the sum at
             // this index is clamped.
             out.push_back({at, 1'500'000'000});
             out.push_back({at, 1'500'000'000});
         }
         return out;
     }},
    {"EveryIndex", 3000, false,
     [](std::mt19937& rng, std::uint64_t n) {
         std::vector<Contribution> out;
         std::uniform_int_distribution<int> value(0, 300);
         for (std::uint64_t j = 0; j < n; ++j) {
             // About one value in 301 is zero, so the sparse form is given nearly a full profile.
             out.push_back({static_cast<int>(j), value(rng)});
         }
         return out;
     }},
    // Mostly single values far enough apart to be peaks of their own, in runs, among repeated
    // indices, close neighbours, zeros and negative values that are not.
    {"SortedScansOfSingleValues", 6000, true,
     [](std::mt19937& rng, std::uint64_t n) {
         std::vector<Contribution> out;
         // On average one contribution for every 15 to 60 indices, which leaves room around many
         // of them.
         const auto count = std::uniform_int_distribution<std::uint64_t>(n / 60, n / 15)(rng);
         std::uniform_int_distribution<int> index(0, static_cast<int>(n - 1));
         std::uniform_int_distribution<int> value(1, 5000);
         // Of 20 equally likely cases, 0 is a negative value, 1 a zero, 2 a second value at the
         // same index and 3 a neighbour 1 to 12 indices on; the other 16 stay single. The
         // neighbour is held at n - 1, where it can fall on the value itself.
         std::uniform_int_distribution<int> kind(0, 19);
         std::uniform_int_distribution<int> near(1, 12);
         for (std::uint64_t k = 0; k < count; ++k) {
             const int at = index(rng);
             const int which = kind(rng);
             out.push_back({at, which == 0 ? -value(rng) : which == 1 ? 0 : value(rng)});
             if (which == 2) {
                 out.push_back({at, value(rng)});
             } else if (which == 3) {
                 out.push_back({std::min(at + near(rng), static_cast<int>(n - 1)), value(rng)});
             }
         }
         return out;
     }},
    // The width-1, 3 and 5 regions of the readers' width parameter and their boundaries.
    {"Width135Regions", 160000, false,
     [](std::mt19937& rng, std::uint64_t n) {
         std::vector<Contribution> out;
         // With base and offset 0, index 30000 is the last of width 1 and 30001 the first of width
         // 3, so peaks are centred on both sides of the change. Another base or offset moves the
         // change against these centres.
         for (const double boundary : {30000.5, 90000.5, 150000.5}) {
             if (boundary < static_cast<double>(n)) {
                 addGaussians(rng, n, 6, 1.0e5, out, boundary, 12.0);
             }
         }
         addGaussians(rng, n, 200, 1.0e5, out);
         return out;
     }},
};

class SparseEntryPeaks : public ::testing::TestWithParam<SpectrumKind> {};

TEST_P(SparseEntryPeaks, EqualTheReferenceOverTheDenseProfile) {
    const SpectrumKind kind = GetParam();
    std::mt19937 rng(101);
    const double widthParameters[] = {30.0, 45.0, 100.0, 300.0, kWidthParameter};
    const double bases[] = {0.0, 37.5, -120.0};
    const std::uint64_t offsets[] = {0, 17, 1000};
    std::size_t peaksCompared = 0;
    constexpr int kRounds = 90;
    // The parameters repeat after 5 * 3 * 3 = 45 rounds. As 45 is odd, the second pass meets each
    // combination with the other of the two thresholds, which alternate by round.
    for (int round = 0; round < kRounds; ++round) {
        const double widthParameter =
            kind.maxLength > 10000 ? kWidthParameter : widthParameters[round % 5];
        const double base = bases[(round / 5) % 3];
        WidthTable sparseWidths(base, 0.0, 1.0, widthParameter);
        // Copied before any search, so the dense finder has to extend a table of its own.
        WidthTable denseWidths = sparseWidths;
        const std::uint64_t offset = offsets[(round / 15) % 3];
        // Short of what the widths up to 201 cover, with room for the table's reserve of 5000.
        const auto covered = static_cast<std::uint64_t>(2.0 * widthParameter * 201.0 + base);
        // For the parameter 30 with base -120 and offset 1000, 11940 - 1000 - 5001 leaves 5939
        // values. The subtraction is unsigned: a new parameter must keep `covered` above offset +
        // 5001, or it wraps to a huge length.
        const std::uint64_t longest = std::min(kind.maxLength, covered - offset - 5001);
        ASSERT_GT(longest, 0u);
        // Every sixth round is short, up to 700 values, so that profiles searched between zero
        // margins occur as well; the others use at least half of the longest length.
        const std::uint64_t n =
            round % 6 == 0 || longest < 1400
                ? std::uniform_int_distribution<std::uint64_t>(
                      1, std::min<std::uint64_t>(700, longest))(rng)
                : std::uniform_int_distribution<std::uint64_t>(longest / 2, longest)(rng);
        std::vector<Contribution> contributions = kind.generate(rng, n);
        // Spreads the samples of a peak over different scans, so its values come together only in
        // the projection.
        std::shuffle(contributions.begin(), contributions.end(), rng);

        // The contributions in scans of up to 64 entries, added into both forms.
        DataFrame<int, int> frame(0, 0, true);
        // 150 contributions, for example, give scans of 64, 64 and 22 entries; none give a frame
        // without scans.
        for (std::size_t first = 0; first < contributions.size(); first += 64) {
            const std::size_t count = std::min<std::size_t>(64, contributions.size() - first);
            if (kind.sortedScans) {
                const auto scan = contributions.begin() + static_cast<std::ptrdiff_t>(first);
                // Sorts within the one scan only, so successive scans still overlap in index.
                // Equal indices keep their order, in which they are then added.
                std::stable_sort(
                    scan, scan + static_cast<std::ptrdiff_t>(count),
                    [](const Contribution& a, const Contribution& b) { return a.index < b.index; });
            }
            const auto [indices, values] = frame.startWriteScan(count);
            for (std::size_t k = 0; k < count; ++k) {
                indices[k] = contributions[first + k].index;
                values[k] = contributions[first + k].value;
            }
            frame.commitScan();
        }
        FullProfileProjector<int> projector;
        projector.setParameters(0, n);
        projector.project(frame);
        SparseProfile sparse;
        sparse.setParameters(0, n);
        sparse.project(frame);
        const std::vector<int>& y = projector.profile();

        // Below zero, the threshold lets through the peaks of height 0 too (where negative
        // values and zeros leave the markers set), which the readers' threshold 0 hides.
        const float threshold = round % 2 == 0 ? 0.0F : -1.0F;
        Peaks fromEntries;
        // Comes before the reference because it extends sparseWidths, from which the limit for
        // short profiles and the partial sums below are taken.
        findSumPeaks(
            sparseWidths, sparse, offset,
            PeakSink{&fromEntries.positions, &fromEntries.heights, &fromEntries.sums, threshold});
        Peaks reference;
        const PeakSink referenceSink{&reference.positions, &reference.heights, &reference.sums,
                                     threshold};
        // Too short for the unpadded search: the slopes of every index without margins would miss
        // the peaks at the ends, so the dense finder is the reference here.
        if (n < 3 * (sparseWidths.widths().back() + 1)) {
            findSumPeaks(denseWidths, y, offset, referenceSink);
        } else {
            std::vector<double> S, D, W;
            partial_sum_calculations(y, n, offset, sparseWidths, S, D, W);
            locateSumPeaks(y, n, D, W, sparseWidths, 0, offset, referenceSink);
        }
        ASSERT_EQ(fromEntries.positions, reference.positions) << "round " << round;
        ASSERT_EQ(fromEntries.heights, reference.heights) << "round " << round;
        ASSERT_EQ(fromEntries.sums, reference.sums) << "round " << round;
        peaksCompared += reference.positions.size();
    }
    // More than one peak per round on average, so that equal but empty results cannot pass.
    EXPECT_GT(peaksCompared, std::size_t{kRounds});
}

std::string kindName(const ::testing::TestParamInfo<SpectrumKind>& param) {
    return param.param.name;
}
INSTANTIATE_TEST_SUITE_P(Spectra, SparseEntryPeaks, ::testing::ValuesIn(kSpectrumKinds), kindName);

// Four threads search one shared profile, which they only read, and each call builds its own width
// table. Each writes to its own element of `results`, which has its full size before the first
// thread starts, so the references stay valid. The comparison waits for join().
TEST(SumPeakFinder, ThreadsFindTheSamePeaksWithTheirOwnScratch) {
    const std::vector<int> y = gaussianProfile(kGaussians[2]);
    const Peaks expected = findPeaks(y);
    std::vector<Peaks> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&y, &result] {
            // A short profile first leaves shorter scratch behind; the long one must not read it.
            findPeaks({1, 5, 1});
            result = findPeaks(y);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const Peaks& result : results) {
        EXPECT_EQ(result.positions, expected.positions);
        EXPECT_EQ(result.sums, expected.sums);
    }
}

}  // namespace
}  // namespace qorv::algorithm::testing
