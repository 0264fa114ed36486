// Index <-> mass conversions of the time-of-flight and Travine calibrations: the library's vector
// forms
// serially (one worker) and in parallel (every processor), in place and into a second vector,
// against a plain scalar loop of the same formula (the raw-mass and raw-index policies called
// directly: no virtual call, no batch machinery). Items per second are conversions per second;
// the speed-up of a form is its rate over the scalar loop's rate of the same form and length.
// The in-place forms restore their input before each pass (one copy, in the scalar loop too).
// The QPX-corrected time-of-flight calibration has no scalar loop of its own: its reference is
// the TOFQuadratic rows, the same conversions without the correction (one inversion of the
// correction per mass from an index, one evaluation per index from a mass). The VOLB and PSD
// fragment-ion calibrations are measured against the same rows: VOLB replaces the mass
// function of the time-of-flight model by its polynomial (and inverts it numerically), PSD
// evaluates its polynomial on top of the model's masses (and inverts it by Newton steps, one
// mass after the other).
// Parallel figures need a machine that is otherwise idle: with other work on the processors, a
// parallel loop waits for its slowest worker.

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/Transformation/CalibrationPolynomialPSDFAST.hpp"
#include "qorv/calibration/Transformation/CalibrationPolynomialQPX.hpp"
#include "qorv/calibration/Transformation/CalibrationPolynomialVOLB1.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorPSD.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorQPX.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Cubic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Linear.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Quadratic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOFLinear.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOFQuadratic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTravine.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorVOLB1.hpp"
#include "qorv/sys/ThreadCount.hpp"

namespace {

using namespace qorv::calibration;
using namespace qorv::calibration::Transformation;

// Realistic constants: ns flight times, a 0.25 ns digitizer bin, 400 000 bins.
constexpr double kC0 = 215.375;
constexpr double kC1 = 3.9e5;
constexpr double kC2 = 2.5e-4;
constexpr double kC3 = 4e-9;
constexpr double kC4 = 0.35;
constexpr double kTimeDelay = 1250.0;
constexpr double kTimeBase = 0.25;
constexpr std::int64_t kBins = 400000;

ICalibrationConstantsPhysicalTOFPtr physical() {
    return Constants::createConstantsPhysicalTof(kTimeDelay, kTimeBase);
}

// The physical constants of the time-of-flight models, for the scalar loop.
struct TimeOfFlightConfig {
    static ICalibrationConstantsPhysicalPtr physicalConstants() { return physical(); }
};

// Each model with the constants it is built from and its raw-mass policy for the scalar loop.
struct TOFQuadratic : TimeOfFlightConfig {
    using Model = CalibrationTransformatorTOFQuadratic;
    using Policy = RMQuadratic<SquareRoot>;
    static ICalibrationConstantsFunctionalPtr functional() {
        return Constants::createConstantsFunctionalTof1(kC0, kC1, kC2);
    }
    static auto make() {
        return boost::make_shared<Model>(Constants::createConstantsFunctionalTof1(kC0, kC1, kC2),
                                         physical());
    }
};
struct TOFLinear : TimeOfFlightConfig {
    using Model = CalibrationTransformatorTOFLinear;
    using Policy = RMLinear<SquareRoot>;
    static ICalibrationConstantsFunctionalPtr functional() {
        return Constants::createConstantsFunctionalTof1(kC0, kC1, 0.0);
    }
    static auto make() {
        return boost::make_shared<Model>(Constants::createConstantsFunctionalTof1(kC0, kC1, 0.0),
                                         physical());
    }
};
template <class M, class P, int Order>
struct TOF2 : TimeOfFlightConfig {
    using Model = M;
    using Policy = P;
    static ICalibrationConstantsFunctionalTOF2Ptr constants() {
        return Constants::createConstantsFunctionalTof2(kC0, kC1, Order >= 2 ? kC2 : 0.0,
                                                        Order >= 3 ? kC3 : 0.0, kC4);
    }
    static ICalibrationConstantsFunctionalPtr functional() { return constants(); }
    static auto make() { return boost::make_shared<Model>(constants(), physical()); }
};
using TOF2Cubic = TOF2<CalibrationTransformatorTOF2Cubic, RMShift<RMCubic<SquareRoot>>, 3>;
using TOF2Quadratic =
    TOF2<CalibrationTransformatorTOF2Quadratic, RMShift<RMQuadratic<SquareRoot>>, 2>;
using TOF2Linear = TOF2<CalibrationTransformatorTOF2Linear, RMShift<RMLinear<SquareRoot>>, 1>;

// Travine: 200 index steps per raw unit over the same 400 000 bins (raw 0 to 2000), and
// mass = c0 + c1 raw (+ c2 raw^2).
constexpr double kTrapC0 = 0.05;
constexpr double kTrapC1 = 1.0;
constexpr double kTrapC2 = 2e-6;
constexpr double kTrapStepsPerRaw = 200.0;

template <class M, class P, bool Quadratic>
struct Travine {
    using Model = M;
    using Policy = P;
    static ICalibrationConstantsFunctionalTravinePtr constants() {
        return Constants::createConstantsFunctionalTrap(kTrapC0, kTrapC1,
                                                        Quadratic ? kTrapC2 : 0.0);
    }
    static ICalibrationConstantsPhysicalTravinePtr trapPhysical() {
        return Constants::createConstantsPhysicalTrap(0.0, kTrapStepsPerRaw);
    }
    static ICalibrationConstantsFunctionalPtr functional() { return constants(); }
    static ICalibrationConstantsPhysicalPtr physicalConstants() { return trapPhysical(); }
    static auto make() { return boost::make_shared<Model>(constants(), trapPhysical()); }
};
using TravineQuadratic =
    Travine<CalibrationTransformatorTravineQuadratic, RMInverse<RMQuadratic<NoSquareRoot>>, true>;
using TravineLinear =
    Travine<CalibrationTransformatorTravineLinear, RMInverse<RMLinear<NoSquareRoot>>, false>;

// The TOF quadratic model with a QPX correction of a few mDa on [100, 3000] Da (the flight
// times above give 0 to 3900 Da, so masses outside the range are converted too).
struct QPXTOFQuadratic {
    static auto make() {
        const std::vector<double> coefficients{2e-3, 1e-6, -1e-10};
        return boost::make_shared<CalibrationTransformatorQPX>(
            TOFQuadratic::make(), boost::make_shared<CalibrationPolynomialQPX>(
                                      coefficients, 2e-3, -1e-10, 100.0, 3000.0));
    }
};

// VOLB over the TOF linear model's raw times: mass = c4 (raw - c0)^2 with c4 = c1 / 1e12, the
// linear model's own masses, over the whole raw range of the 400 000 bins.
struct VOLBTOF {
    static auto make() {
        const auto polynomial = boost::make_shared<CalibrationPolynomialVOLB1>();
        polynomial->SetVolbCoefficients({0.0, 0.0, 0.0, 0.0, kC1 / 1e12});
        polynomial->SetCalibrationParentMass(500.0);
        polynomial->SetParentMass(500.0);
        polynomial->SetMinCalibTime(0.0);
        polynomial->SetMaxCalibTime(kTimeDelay + kTimeBase * static_cast<double>(kBins));
        polynomial->SetMinIndex(0);
        polynomial->SetMaxIndex(static_cast<std::int32_t>(kBins));
        polynomial->SetCorrectionTime(kC0);
        return boost::make_shared<CalibrationTransformatorVOLB1>(polynomial, TOFLinear::make());
    }
};

// PSD over the TOF quadratic model: M(x) = 0.01 + 0.001 sqrt(x) + x over the masses of all bins.
struct PSDTOFQuadratic {
    static auto make() {
        const auto polynomial = boost::make_shared<CalibrationPolynomialPSDFAST>(
            std::vector<double>{0.01, 0.001, 1.0}, std::vector<double>{0.0, 0.0, 0.0}, 0.0, 1.0,
            500.0, 500.0, 0.0, static_cast<double>(kBins));
        return boost::make_shared<CalibrationTransformatorPSD>(TOFQuadratic::make(), polynomial);
    }
};

std::vector<double> fractionalIndices(std::int64_t n) {
    std::vector<double> values(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        values[static_cast<std::size_t>(i)] = static_cast<double>((i * 7919) % kBins) + 0.375;
    }
    return values;
}

enum class Direction { IndexToMass, MassToIndex };
enum class Form { InPlace, InToOut };
enum class Workers { Serial, Parallel };

template <class Config, Direction D>
std::vector<double> inputs(std::int64_t n) {
    auto values = fractionalIndices(n);
    if constexpr (D == Direction::MassToIndex) {
        Config::make()->DIndexToMass(values);
    }
    return values;
}

// Parallel runs use every processor, or QORV_BENCH_WORKERS threads when that is set (a machine
// shared with other work gives a truer picture with fewer).
int workersOf(Workers workers) {
    static const int kParallel = [] {
        const char* text = std::getenv("QORV_BENCH_WORKERS");
        const int requested = text != nullptr ? std::atoi(text) : 0;
        return requested > 0 ? requested : omp_get_num_procs();
    }();
    return workers == Workers::Serial ? 1 : kParallel;
}

template <class Config, Direction D, Form F, Workers W>
void BM_Library(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const auto model = Config::make();
    const ICalibrationTransformator& calibration = *model;
    const auto source = inputs<Config, D>(n);
    std::vector<double> work = source;
    std::vector<double> out(source.size());  // a reused output, as in a reader's loop
    qorv::sys::setThreadCount(static_cast<std::uint32_t>(workersOf(W)));
    for (auto _ : state) {
        if constexpr (F == Form::InPlace) {
            std::copy(source.begin(), source.end(), work.begin());
            if constexpr (D == Direction::IndexToMass) {
                calibration.DIndexToMass(work);
            } else {
                calibration.MassToDIndex(work);
            }
            benchmark::DoNotOptimize(work.data());
        } else {
            if constexpr (D == Direction::IndexToMass) {
                calibration.DIndexToMass(source, out);
            } else {
                calibration.MassToDIndex(source, out);
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["workers"] = workersOf(W);
}

template <class Config, Direction D, Form F>
void BM_ScalarLoop(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    typename Config::Policy rawMass;
    rawMass.UpdateFunctionalConstants(Config::functional());
    RILinear rawIndex;
    rawIndex.UpdatePhysicalConstants(Config::physicalConstants());
    const auto source = inputs<Config, D>(n);
    std::vector<double> out(source.size());
    for (auto _ : state) {
        const double* in = source.data();
        if constexpr (F == Form::InPlace) {
            std::copy(source.begin(), source.end(), out.begin());
            in = out.data();
        }
        for (std::size_t i = 0; i < source.size(); ++i) {
            if constexpr (D == Direction::IndexToMass) {
                out[i] = rawMass.RawToMass(rawIndex.DIndexToRaw(in[i], 0.0));
            } else {
                out[i] = rawIndex.RawToDIndex(rawMass.MassToRaw(in[i]), 0.0);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void lengths(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(10)->Range(100, 10000000)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

#define QORV_LIBRARY_BENCHMARKS(Config, D)                                                         \
    BENCHMARK(BM_Library<Config, Direction::D, Form::InToOut, Workers::Serial>)->Apply(lengths);   \
    BENCHMARK(BM_Library<Config, Direction::D, Form::InToOut, Workers::Parallel>)->Apply(lengths); \
    BENCHMARK(BM_Library<Config, Direction::D, Form::InPlace, Workers::Serial>)->Apply(lengths);   \
    BENCHMARK(BM_Library<Config, Direction::D, Form::InPlace, Workers::Parallel>)->Apply(lengths)

#define QORV_CONVERSION_BENCHMARKS(Config, D)                                      \
    BENCHMARK(BM_ScalarLoop<Config, Direction::D, Form::InToOut>)->Apply(lengths); \
    BENCHMARK(BM_ScalarLoop<Config, Direction::D, Form::InPlace>)->Apply(lengths); \
    QORV_LIBRARY_BENCHMARKS(Config, D)

QORV_CONVERSION_BENCHMARKS(TOFQuadratic, IndexToMass);
QORV_CONVERSION_BENCHMARKS(TOFQuadratic, MassToIndex);
QORV_CONVERSION_BENCHMARKS(TOFLinear, IndexToMass);
QORV_CONVERSION_BENCHMARKS(TOFLinear, MassToIndex);
QORV_CONVERSION_BENCHMARKS(TOF2Cubic, IndexToMass);
QORV_CONVERSION_BENCHMARKS(TOF2Cubic, MassToIndex);
QORV_CONVERSION_BENCHMARKS(TOF2Quadratic, IndexToMass);
QORV_CONVERSION_BENCHMARKS(TOF2Quadratic, MassToIndex);
QORV_CONVERSION_BENCHMARKS(TOF2Linear, IndexToMass);
QORV_CONVERSION_BENCHMARKS(TOF2Linear, MassToIndex);
QORV_CONVERSION_BENCHMARKS(TravineQuadratic, IndexToMass);
QORV_CONVERSION_BENCHMARKS(TravineQuadratic, MassToIndex);
QORV_CONVERSION_BENCHMARKS(TravineLinear, IndexToMass);
QORV_CONVERSION_BENCHMARKS(TravineLinear, MassToIndex);
QORV_LIBRARY_BENCHMARKS(QPXTOFQuadratic, IndexToMass);
QORV_LIBRARY_BENCHMARKS(QPXTOFQuadratic, MassToIndex);
QORV_LIBRARY_BENCHMARKS(VOLBTOF, IndexToMass);
QORV_LIBRARY_BENCHMARKS(VOLBTOF, MassToIndex);
QORV_LIBRARY_BENCHMARKS(PSDTOFQuadratic, IndexToMass);
QORV_LIBRARY_BENCHMARKS(PSDTOFQuadratic, MassToIndex);

}  // namespace

BENCHMARK_MAIN();
