// One VOLB and one PSD calibration used by several host threads at once: MassToRaw with the
// ignore flag set (which widens the shared search interval) and IsEqual (which recomputes the
// PSD polynomial's kept coefficients) next to the other conversions. Run under
// ThreadSanitizer; the library's thread count is 1, so the vector forms stay on the calling
// thread (the OpenMP runtime is not instrumented).

#include <cmath>
#include <cstddef>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FragmentModels.hpp"
#include "qorv/calibration/Clone.hpp"
#include "qorv/sys/ThreadCount.hpp"

namespace qorv::calibration::testing {
namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 40;

class SingleWorker : public ::testing::Test {
  protected:
    void SetUp() override { sys::setThreadCount(1); }
    void TearDown() override { sys::setThreadCount(0); }
};

template <class Body>
void onThreads(Body body) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(body, t);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

using FragmentThreads = SingleWorker;

// The solution found depends on the interval the solve starts from, which other threads widen.
bool near(double value, double expected) {
    return std::fabs(value - expected) <= 1e-9 * expected;
}

TEST_F(FragmentThreads, VolbWideningAndEqualityFromSeveralThreads) {
    VolbSetup setup;
    setup.ignoreIndexRange = true;
    const auto volb = setup.make();
    const ICalibrationTransformatorPtr copy(clone<ICalibrationTransformator>(*volb));
    std::vector<int> failures(kThreads, 0);
    onThreads([&](int t) {
        for (int round = 0; round < kRounds; ++round) {
            // Masses above and below the interval, different on every thread and round.
            const double high = 10000.0 + 1000.0 * (t * kRounds + round);
            const double low = 40.0 - 0.1 * t - 0.01 * round;
            if (!near(volb->MassToRaw(high), high + 50.0) ||
                !near(volb->MassToRaw(low), low + 50.0)) {
                ++failures[static_cast<std::size_t>(t)];
            }
            std::vector<double> masses(120, high);
            volb->MassToRaw(masses);
            if (!near(masses.back(), high + 50.0) || !volb->IsEqual(copy) || !volb->IsEqual(volb)) {
                ++failures[static_cast<std::size_t>(t)];
            }
        }
    });
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    EXPECT_GE(volb->rawSearchMaximum(), 10000.0 + 1000.0 * (kThreads * kRounds - 1));
}

TEST_F(FragmentThreads, PsdEqualityAndConversionsFromSeveralThreads) {
    const auto psd = PsdSetup{}.make();
    const auto other = PsdSetup{}.make();
    const double expected = psd->DIndexToMass(4e5);
    std::vector<int> failures(kThreads, 0);
    onThreads([&](int t) {
        for (int round = 0; round < kRounds; ++round) {
            std::vector<double> values(150, 4e5);
            psd->DIndexToMass(values);
            psd->MassToDIndex(values);
            const bool ok = psd->IsEqual(psd) && psd->IsEqual(other) && other->IsEqual(psd) &&
                            psd->DIndexToMass(4e5) == expected &&
                            psd->GetPolynomial()->GetCoefficients().size() == 3 &&
                            values.front() > 4e5 - 1e-3 && values.front() < 4e5 + 1e-3;
            if (!ok) {
                ++failures[static_cast<std::size_t>(t)];
            }
        }
    });
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

}  // namespace
}  // namespace qorv::calibration::testing
