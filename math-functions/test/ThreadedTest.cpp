// Concurrent evaluation of one function object; also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "TestSupport.hpp"
#include "cfunction/CFunctionImp.hpp"
#include "cfunction/PerThreadState.hpp"

namespace qorv::math {
namespace {

using test::makeFunction;

constexpr int kThreads = 8;

// One pass over all probes, indexed by probe. Every thread fills its own object, so not even the
// packed bits of ok are shared between threads.
struct Results {
    std::vector<double> values;
    std::vector<double> inverses;
    std::vector<double> residuals;
    std::vector<bool> ok;

    // Compares exactly, without tolerance: a result that varied with the search start even in the
    // last bit would count as a mismatch.
    bool operator==(const Results& other) const {
        return values == other.values && inverses == other.inverses &&
               residuals == other.residuals && ok == other.ok;
    }
};

// Walks the probes forwards or backwards so that threads disagree about where searches start.
Results evaluate(const CFunction& f, const std::vector<double>& probes, bool backwards, double lo,
                 double hi) {
    Results r;
    const std::size_t n = probes.size();
    r.values.resize(n);
    r.inverses.resize(n);
    r.residuals.resize(n);
    r.ok.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        // Results are stored under the probe's index, not the step number, so backward and forward
        // passes can be compared directly.
        const std::size_t i = backwards ? n - 1 - k : k;
        r.values[i] = f(probes[i], 1);
        // An element of vector<bool> is a proxy and cannot bind to a bool reference, hence the
        // local variable.
        bool ok = false;
        // Inverts the value just computed, so evaluation and inversion alternate on the shared
        // function within each thread.
        r.inverses[i] = f.Inverse(r.values[i], lo, hi, ok, r.residuals[i]);
        r.ok[i] = ok;
    }
    return r;
}

void expectThreadsMatchSerial(const CFunction& f, const std::vector<double>& probes, double lo,
                              double hi) {
    const Results serial = evaluate(f, probes, false, lo, hi);
    // Sized before any thread starts, so that elements never move while threads write to them.
    std::vector<Results> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is captured by
        // reference and stays alive until the joins. Odd threads walk backwards.
        threads.emplace_back([&, t] { results[t] = evaluate(f, probes, t % 2 == 1, lo, hi); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_TRUE(results[t] == serial) << "thread " << t;
    }
}

std::vector<double> probesBetween(double lo, double hi, int count) {
    std::vector<double> probes;
    // The offset 0.37 keeps every probe strictly between lo and hi.
    for (int i = 0; i < count; ++i) {
        probes.push_back(lo + (hi - lo) * (i + 0.37) / count);
    }
    return probes;
}

TEST(CFunctionThreaded, CorrectionFunctionMatchesSerialResults) {
    const CFunction f = makeFunction(9, {100.0, 1500.0, 1e-5}, {0.02, 1.0001, -2e-8, 3e-12});
    // Probes from 50 to 1800 overrun the range [100, 1500] on both sides, so the damped
    // continuation is evaluated concurrently as well.
    expectThreadsMatchSerial(f, probesBetween(50.0, 1800.0, 400), 0.0, 2500.0);
}

TEST(CFunctionThreaded, HintedSearchesMatchSerialResults) {
    const std::vector<double> x{0.0, 1.0, 2.5, 3.0, 4.5, 6.0, 7.0, 9.0};
    const std::vector<double> y{0.0, 1.0, 2.0, 4.0, 5.0, 5.5, 8.0, 9.0};
    for (std::uint32_t strategy : {1u, 2u, 7u, 8u}) {
        const CFunction f = makeFunction(strategy, x, y);
        // Probes start before the first knot 0 and end after the last knot 9, so lookups without a
        // containing interval are included.
        expectThreadsMatchSerial(f, probesBetween(-0.5, 9.5, 150), -1.0, 10.0);
    }
}

// States of functions destroyed in another thread do not pile up in a thread that evaluated them.
TEST(CFunctionThreaded, StatesOfFunctionsDestroyedElsewhereAreDropped) {
    constexpr std::size_t kBatch = 600;
    const auto makeBatch = [] {
        std::vector<CFunction> batch;
        for (std::size_t i = 0; i < kBatch; ++i) {
            batch.push_back(makeFunction(2, {0.0, 1.0, 2.0}, {0.0, 1.0, 0.0}));
        }
        return batch;
    };
    std::vector<CFunction> first = makeBatch();
    const std::vector<CFunction> second = makeBatch();
    // The two promises fix the order: the worker evaluates the first batch and counts, the main
    // thread destroys that batch, then the worker goes on with the second. No function is
    // destroyed while it is being evaluated.
    std::promise<void> firstDone;
    std::promise<void> firstDestroyed;
    std::size_t afterFirst = 0;
    std::size_t afterSecond = 0;
    std::thread worker([&] {
        for (const auto& f : first) {
            EXPECT_EQ(f(0.5, 1), 0.5);
        }
        // The count covers the calling thread only, so it has to be taken inside the worker.
        afterFirst = PerThreadState<std::uint32_t>::LocalCount();
        firstDone.set_value();
        firstDestroyed.get_future().wait();
        for (const auto& f : second) {
            EXPECT_EQ(f(1.5, 1), 0.5);
        }
        afterSecond = PerThreadState<std::uint32_t>::LocalCount();
    });
    firstDone.get_future().wait();
    first.clear();
    firstDestroyed.set_value();
    worker.join();
    EXPECT_EQ(afterFirst, kBatch);
    // Had the states of the first batch stayed, the worker would hold 1200 here instead of 600.
    EXPECT_EQ(afterSecond, kBatch);
}

}  // namespace
}  // namespace qorv::math
