/*
 * Checks how batch and range conversions apply a functor to many values: which error leaves them,
 * what the output holds after a failure, and how many OpenMP threads take part. Small functors act
 * as probes: one fails on the value 13, one records the team size, and one reports failure through
 * a return value. Inputs come from a ramp starting at 100, so a 13 occurs only where a test plants
 * it. Range tests reach 13 through the index itself. Expected results are worked out separately or
 * taken from the one-value conversions.
 */
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "ErrorKinds.hpp"
#include "PlainCalibrationConstants.hpp"
#include "TestModels.hpp"
#include "qorv/calibration/Functors/BatchTransformation.hpp"
#include "qorv/sys/ThreadCount.hpp"
#include "qorv/test/ErrorText.hpp"
#include "qorv/test/ScopedThreadCount.hpp"

namespace qorv::calibration::Functors {
namespace {

// Compared word for word with the raised text, which tells the batch error apart from the
// functor's own "thirteen".
constexpr const char* kBatchFailure =
    "Transformation failed, most likely due to bad calibration constants.";

// Doubles its argument; raises its own error for the value 13.
struct Doubler {
    double operator()(double value) const {
        if (value == 13.0) {
            throw std::domain_error("thirteen");
        }
        return 2.0 * value;
    }
    // Forwards to the double form so that index 13 fails in range conversions just as the value
    // 13.0 does in batches.
    double operator()(std::int32_t index) const { return (*this)(static_cast<double>(index)); }
};

std::vector<double> ramp(std::size_t n) {
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        values[i] = static_cast<double>(i) + 100.0;
    }
    return values;
}

// Returns the text of the error raised by the call and checks on the way whether that error
// carries trace data. In these tests the batch error is expected to be traced, while errors thrown
// by a functor or by a policy's own function are not.
template <class Call>
std::string errorOf(Call call, bool expectTraced) {
    return qorv::test::errorText(call, [&](const std::exception& error) {
        EXPECT_EQ(expectTraced, testing::isTraced(error)) << error.what();
    });
}

TEST(BatchTransformation, BelowOneHundredAFailurePassesOutUnchanged) {
    auto values = ramp(99);
    values[50] = 13.0;
    EXPECT_EQ("thirteen", errorOf([&] { BatchTransformation(Doubler{}, values); }, false));
    EXPECT_EQ(200.0, values[0]);   // converted before the failure
    EXPECT_EQ(13.0, values[50]);   // the failing one
    EXPECT_EQ(151.0, values[51]);  // untouched after it

    // An output that held values: the elements not reached are 0, as in a fresh one.
    std::vector<double> out(120, 7.0);
    // The first call already doubled the elements before index 50, so values[0] is now 200 and
    // out[0] becomes 400. The 13 is still in place, so this call stops at the same element. The
    // output also shrinks from 120 to 99 elements.
    EXPECT_EQ("thirteen", errorOf([&] { BatchTransformation(Doubler{}, values, out); }, false));
    ASSERT_EQ(99u, out.size());
    EXPECT_EQ(2.0 * values[0], out[0]);
    EXPECT_EQ(0.0, out[50]);
    EXPECT_EQ(0.0, out[98]);
}

TEST(BatchTransformation, FromOneHundredAFailureIsTheBatchError) {
    // 100 values run on one worker; 2^16 on several, whose failures are caught in their threads.
    for (std::size_t n : {100u, 1u << 16}) {
        auto values = ramp(n);
        // With 100 values this plants one failure, at 50. With 65536 it plants 14, at 50, 5050 and
        // so on up to 65050, spread out so that different workers meet one.
        for (std::size_t at = 50; at < n; at += 5000) {
            values[at] = 13.0;
        }
        std::vector<double> out(n, 7.0);
        EXPECT_EQ(kBatchFailure,
                  errorOf([&] { BatchTransformation(Doubler{}, values, out); }, true));
        EXPECT_EQ(std::vector<double>(n, 0.0), out);  // nothing half-converted is left behind
        EXPECT_EQ(kBatchFailure, errorOf([&] { BatchTransformation(Doubler{}, values); }, true));
    }
}

TEST(BatchTransformation, InsideAParallelRegionItRunsSerially) {
    auto values = ramp(1000);
    values[500] = 13.0;
    std::string text;
    bool nested = false;
#pragma omp parallel num_threads(2)
    {
#pragma omp single
        {
            // The runtime may give the region a team of one, and omp_in_parallel is then false, so
            // the text is compared only if the region was really active. With 1000 values the
            // batch error would appear outside a region; "thirteen" therefore shows the serial
            // path. The single construct lets one thread write both variables, and its closing
            // barrier comes before they are read.
            nested = omp_in_parallel() != 0;
            text = errorOf([&] { BatchTransformation(Doubler{}, values); }, false);
        }
    }
    if (nested) {
        EXPECT_EQ("thirteen", text);
    }
}

TEST(BatchTransformation, EmptyInputEmptiesTheOutput) {
    const std::vector<double> empty;
    std::vector<double> out{1.0, 2.0, 3.0};
    BatchTransformation(Doubler{}, empty, out);
    EXPECT_TRUE(out.empty());
}

TEST(BatchTransformation, InputAndOutputMayBeTheSameVector) {
    for (std::size_t n : {5u, 5000u}) {
        auto values = ramp(n);
        // Computed from a copy before the call, because the conversion overwrites its own input.
        // The two sizes lie on either side of the limit of 100 values.
        const auto expected = [&] {
            auto copy = values;
            for (double& v : copy) {
                v *= 2.0;
            }
            return copy;
        }();
        BatchTransformation(Doubler{}, values, values);
        EXPECT_EQ(expected, values) << n << " values";
    }
}

TEST(BatchTransformation, ParallelOutputEqualsSerialBitForBit) {
    const auto model = boost::make_shared<testing::QuadraticTestModel>(
        testing::plainFunctional({150.0, 1.6e5, 3e-4}), testing::plainPhysical(12.5, 0.25));
    std::vector<double> dIndices(200000);
    for (std::size_t i = 0; i < dIndices.size(); ++i) {
        dIndices[i] = static_cast<double>(i) * 1.37 + 0.125;
    }
    std::vector<double> masses;
    model->DIndexToMass(dIndices, masses);
    std::vector<double> back;
    model->MassToDIndex(masses, back);
    for (std::size_t i = 0; i < dIndices.size(); ++i) {
        // Exact equality is intended: the one-value conversion is the serial reference, and
        // splitting the work among threads must not change even the last bit.
        ASSERT_EQ(model->DIndexToMass(dIndices[i]), masses[i]) << i;
        ASSERT_EQ(model->MassToDIndex(masses[i]), back[i]) << i;
    }
}

// Records the largest team that ran it.
struct CountThreads {
    // A pointer, so that copies of the functor handed to different threads still update one shared
    // maximum.
    std::atomic<int>* most;
    double operator()(double value) const {
        int seen = most->load();
        const int team = omp_get_num_threads();
        // A failed exchange reloads seen with the current maximum, so the loop ends once this
        // thread has stored its team size or another has stored one at least as large.
        while (team > seen && !most->compare_exchange_weak(seen, team)) {
        }
        return value;
    }
    double operator()(std::int32_t index) const { return (*this)(static_cast<double>(index)); }
};

[[noreturn]] void raiseOwnFailure() {
    throw std::range_error("own batch failure");
}
// Raises a text different from kBatchFailure, so a test can see that the policy's own function was
// called.
constexpr BatchPolicy kTryEvery{1, kBatchGrain, FailurePolicy::TryEvery, &raiseOwnFailure};

TEST(BatchTransformation, BatchesUnderTwoGrainsNeverFork) {
    const qorv::test::ScopedThreadCount threads(8);
    struct Case {
        std::int64_t n;
        int team;
    };
    // The expected team is the number of whole grains, at least 1 and at most the 8 threads set
    // above. One value short of five grains gives 4, and twenty grains give 8.
    const Case cases[] = {{kBatchGrain, 1},
                          {2 * kBatchGrain - 1, 1},
                          {2 * kBatchGrain, 2},
                          {5 * kBatchGrain - 1, 4},
                          {20 * kBatchGrain, 8}};
    for (const Case& c : cases) {
        auto values = ramp(static_cast<std::size_t>(c.n));
        std::vector<double> out;
        for (const BatchPolicy& policy : {kModelBatch, kTryEvery}) {
            std::atomic<int> inPlace{0}, intoOut{0};
            BatchTransformation(CountThreads{&inPlace}, values, policy);
            BatchTransformation(CountThreads{&intoOut}, values, out, policy);
            EXPECT_EQ(c.team, inPlace.load()) << c.n;
            EXPECT_EQ(c.team, intoOut.load()) << c.n;
        }
        std::atomic<int> range{0};
        // The last index is inclusive, so n - 1 makes the range hold exactly n elements, like the
        // vectors above.
        RangeTransformation(CountThreads{&range}, 0, static_cast<std::int32_t>(c.n - 1), out);
        EXPECT_EQ(c.team, range.load()) << c.n;
    }
}

// Doubler that reports failures without raising; its raising form must not be used by batches
// that catch failures.
struct ReportingDoubler {
    using result_type = double;
    // Throws for every value, so a batch that used this form would leave elements undoubled and
    // the comparisons in expectEveryElementTried would fail.
    double operator()(double) const { throw std::logic_error("raising form used"); }
    bool tryConvert(double value, double& result) const {
        if (value == 13.0) {
            return false;
        }
        result = 2.0 * value;
        return true;
    }
};

// Converts `values` (13.0 where an element fails) under kTryEvery with the raising and with the
// reporting doubler, in place and into a vector that held `outBefore`: both raise the policy's
// error, every other element is doubled, and a failed element stays as it was in place and is 0
// in the output.
void expectEveryElementTried(const std::vector<double>& values,
                             const std::vector<double>& outBefore, const std::string& context) {
    auto expected = values;
    auto zeroed = values;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool fails = values[i] == 13.0;
        expected[i] = fails ? 13.0 : 2.0 * values[i];
        zeroed[i] = fails ? 0.0 : 2.0 * values[i];
    }
    for (int reporting = 0; reporting < 2; ++reporting) {
        auto inPlace = values;
        auto out = outBefore;
        // Generic because the two functors have unrelated types. It works on inPlace and out by
        // reference, and both are fresh copies in each round, so the second functor does not see
        // the results of the first.
        const auto convert = [&](auto functor) {
            EXPECT_EQ("own batch failure",
                      errorOf([&] { BatchTransformation(functor, inPlace, kTryEvery); }, false));
            EXPECT_EQ(
                "own batch failure",
                errorOf([&] { BatchTransformation(functor, values, out, kTryEvery); }, false));
        };
        if (reporting == 1) {
            convert(ReportingDoubler{});
        } else {
            convert(Doubler{});
        }
        EXPECT_EQ(expected, inPlace) << context << ", reporting " << reporting;
        EXPECT_EQ(zeroed, out) << context << ", reporting " << reporting;
    }
}

TEST(BatchTransformation, TryEveryConvertsEveryOtherElementAndRaisesThePolicysError) {
    const qorv::test::ScopedThreadCount threads(4);
    for (const std::size_t n : {std::size_t{3}, static_cast<std::size_t>(4 * kBatchGrain)}) {
        auto values = ramp(n);
        // Failures sit at 1, 3002, 6003 and so on; with three values only the middle one fails.
        // The output starts five elements too long and full of 7, which exposes a missing resize
        // or a stale value.
        for (std::size_t at = 1; at < n; at += 3001) {
            values[at] = 13.0;
        }
        expectEveryElementTried(values, std::vector<double>(n + 5, 7.0),
                                std::to_string(n) + " values");
    }
}

// After a failed element the loop resumes with the next one: failures at the first and last
// elements and failures in a row leave exactly the failed elements unconverted.
TEST(BatchTransformation, TryEveryResumesAfterFailuresAtTheEndsAndInARow) {
    const std::vector<std::vector<std::size_t>> cases = {
        {0}, {9}, {0, 1, 2}, {4, 5}, {0, 9}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
    for (const auto& failing : cases) {
        auto values = ramp(10);
        std::string context = "failing at";
        for (const std::size_t at : failing) {
            values[at] = 13.0;
            context += " " + std::to_string(at);
        }
        expectEveryElementTried(values, {}, context);
    }
}

TEST(BatchTransformation, TheProcessWideThreadCountAppliesOnEveryThread) {
    auto values = ramp(1u << 16);
    const auto teamSize = [&] {
        std::atomic<int> most{0};
        BatchTransformation(CountThreads{&most}, values);
        return most.load();
    };
    // Must be read before the first setThreadCount call, since it is the value put back at the end
    // for later tests.
    const int runtimeDefault = omp_get_max_threads();
    sys::setThreadCount(3);
    EXPECT_EQ(3, teamSize());
    int onOtherThread = 0;
    // OpenMP keeps the count set by omp_set_num_threads per thread, so a fresh thread would not
    // inherit it. The join also makes reading onOtherThread well defined.
    std::thread([&] { onOtherThread = teamSize(); }).join();
    EXPECT_EQ(3, onOtherThread);
    sys::setThreadCount(1);
    EXPECT_EQ(1, teamSize());
    sys::setThreadCount(0);
    omp_set_num_threads(runtimeDefault);
}

TEST(RangeTransformation, SevenIndicesSerialEightParallel) {
    std::vector<double> out;
    // Both ends are inclusive: 10 to 16 is seven indices and 10 to 17 is eight, the first size
    // that reports the batch error. Index 13 lies in both ranges.
    EXPECT_EQ("thirteen", errorOf([&] { RangeTransformation(Doubler{}, 10, 16, out); }, false));
    EXPECT_EQ(3u, out.size());  // 10, 11, 12 appended before the failure
    EXPECT_EQ(kBatchFailure, errorOf([&] { RangeTransformation(Doubler{}, 10, 17, out); }, true));
    EXPECT_EQ(kBatchFailure,
              errorOf([&] { RangeTransformation(Doubler{}, 0, 1 << 16, out); }, true));

    RangeTransformation(Doubler{}, 0, 6, out);
    const auto serial = out;
    RangeTransformation(Doubler{}, 0, 7, out);
    ASSERT_EQ(8u, out.size());
    EXPECT_TRUE(std::equal(serial.begin(), serial.end(), out.begin()));
    EXPECT_EQ(14.0, out[7]);
}

TEST(RangeTransformation, RangesAtTheEndsOfThe32BitRangeAreCountedExactly) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    std::vector<double> out;
    // At kMax a loop that increments a 32-bit index past the last element would overflow, and kMax
    // - 2 is the nearby case without that problem. Lengths 3 and 20 lie on either side of the
    // serial limit of seven.
    for (std::int32_t last : {kMax - 2, kMax}) {
        RangeTransformation(Doubler{}, last - 2, last, out);  // serial
        ASSERT_EQ(3u, out.size());
        EXPECT_EQ(2.0 * last, out[2]);
        RangeTransformation(Doubler{}, last - 19, last, out);  // parallel
        ASSERT_EQ(20u, out.size());
        EXPECT_EQ(2.0 * last, out[19]);
    }
    RangeTransformation(Doubler{}, kMin, kMin + 9, out);
    ASSERT_EQ(10u, out.size());
    EXPECT_EQ(2.0 * kMin, out[0]);
}

TEST(RangeTransformation, InvalidRangeLeavesTheOutputAlone) {
    std::vector<double> out{1.0};
    // The range is rejected before the output is resized or cleared, so the old content survives.
    EXPECT_THROW(RangeTransformation(Doubler{}, 4, 3, out), std::invalid_argument);
    EXPECT_EQ(std::vector<double>{1.0}, out);
    const std::string text = errorOf([&] { RangeTransformation(Doubler{}, 4, 3, out); }, true);
    EXPECT_NE(std::string::npos, text.find("last = 3 and first = 4"));
}

}  // namespace
}  // namespace qorv::calibration::Functors
