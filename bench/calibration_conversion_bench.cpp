// Index <-> mass conversions of every m/z model: the library's vector forms against a plain loop
// of the same formula on one core, and the library's serial against its 8-worker figures.
//
// BM_Speed<Model, Direction, Form>/n: each iteration times one pass of the plain loop (the
// model's policies and index offset as locals, built before timing; no virtual call, no batch
// machinery) and one pass of the library's vector form on one worker, interleaved and each
// first in every other iteration, both into the same output vector after an untimed pass of
// each, so that both see the same machine and the same memory. `library_speed` is the median
// over the iterations of (plain time / library time): the goal is at least 0.95 for every
// model, direction and form.
//
// BM_Workers<Model, Direction>/n: each iteration times the in-to-out form on one worker and then
// on 8 (QORV_BENCH_WORKERS overrides), interleaved; `serial_ns` and `workers_ns` are median
// nanoseconds per value, `speed_up` the median ratio serial / workers. Batches shorter than two
// grains (Functors::kBatchGrain) never fork, so 10^3 and 10^4 values must show a speed-up of
// about 1 however loaded the machine is; 10^6 values show what the workers bring (on an
// otherwise idle machine: a parallel loop waits for its slowest worker).
//
// The in-place forms restore their input before each pass (one copy, in the plain loop too).
// The QPX-corrected time-of-flight calibration has no plain loop of its own and appears in the
// worker figures only.
//
// BM_OnTop<Model, Base, Direction>/n: the fragment-ion calibrations (VOLB over the TOF linear
// model's raw times, PSD over the TOF quadratic model) against the time-of-flight model they
// build on: each iteration times the base's in-to-out form and then the model's, on one worker,
// interleaved; `cost_ratio` is the median of (model time / base time), the price of the
// polynomial (VOLB: its evaluation, and a numeric inversion per mass; PSD: its evaluation on
// top of the base, and a Newton solve per mass). They appear in the worker figures too.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "Interleaved.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalLinear.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalLinear.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/Functors/BatchTransformation.hpp"
#include "qorv/calibration/Transformation/CalibrationPolynomialPSDFAST.hpp"
#include "qorv/calibration/Transformation/CalibrationPolynomialQPX.hpp"
#include "qorv/calibration/Transformation/CalibrationPolynomialVOLB1.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorFTMS.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorLinear.hpp"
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
namespace C = qorv::calibration::Constants;

// Realistic constants: ns flight times, a 0.25 ns digitizer bin, 400 000 bins.
constexpr double kC0 = 215.375;
constexpr double kC1 = 3.9e5;
constexpr double kC2 = 2.5e-4;
constexpr double kC3 = 4e-9;
constexpr double kC4 = 0.35;
constexpr double kTimeDelay = 1250.0;
constexpr double kTimeBase = 0.25;
constexpr std::int64_t kBins = 400000;

// Travine: 200 index steps per raw unit over the same bins, mass = c0 + c1 raw (+ c2 raw^2).
constexpr double kTrapC0 = 0.05;
constexpr double kTrapC1 = 1.0;
constexpr double kTrapC2 = 2e-6;
constexpr double kTrapStepsPerRaw = 200.0;

// FTMS: frequencies 5e4 to 1e6 over the bins, raw = C0 + C1 / m (+ C2 / m^2).
constexpr double kFreqLow = 5.0e4;
constexpr double kFreqWidth = 9.5e5;
constexpr double kFreqHigh = 1.0e8;

auto tofPhysical() {
    return C::createConstantsPhysicalTof(kTimeDelay, kTimeBase);
}

struct TOFQuadratic {
    static auto make() {
        return boost::make_shared<CalibrationTransformatorTOFQuadratic>(
            C::createConstantsFunctionalTof1(kC0, kC1, kC2), tofPhysical());
    }
};
struct TOFLinear {
    static auto make() {
        return boost::make_shared<CalibrationTransformatorTOFLinear>(
            C::createConstantsFunctionalTof1(kC0, kC1, 0.0), tofPhysical());
    }
};
template <class M, int Order>
struct TOF2 {
    static auto make() {
        return boost::make_shared<M>(
            C::createConstantsFunctionalTof2(kC0, kC1, Order >= 2 ? kC2 : 0.0,
                                             Order >= 3 ? kC3 : 0.0, kC4),
            tofPhysical());
    }
};
using TOF2Cubic = TOF2<CalibrationTransformatorTOF2Cubic, 3>;
using TOF2Quadratic = TOF2<CalibrationTransformatorTOF2Quadratic, 2>;
using TOF2Linear = TOF2<CalibrationTransformatorTOF2Linear, 1>;
template <class M, bool Quadratic>
struct Travine {
    static auto make() {
        return boost::make_shared<M>(
            C::createConstantsFunctionalTrap(kTrapC0, kTrapC1, Quadratic ? kTrapC2 : 0.0),
            C::createConstantsPhysicalTrap(0.0, kTrapStepsPerRaw));
    }
};
using TravineQuadratic = Travine<CalibrationTransformatorTravineQuadratic, true>;
using TravineLinear = Travine<CalibrationTransformatorTravineLinear, false>;
struct Linear {
    static auto make() {
        return boost::make_shared<CalibrationTransformatorLinear>(
            boost::make_shared<C::CalibrationConstantsFunctionalLinear>(0.125, 0.01),
            boost::make_shared<C::CalibrationConstantsPhysicalLinear>());
    }
};
struct FTMS04 {
    static auto make() {
        return boost::make_shared<CalibrationTransformatorFTMS04>(
            C::createConstantsFunctionalFtms04(25.0, kFreqHigh, 0, 0),
            C::createConstantsPhysicalFtms(kFreqLow, kFreqWidth, static_cast<int>(kBins)));
    }
};
struct FTMS15 {
    static auto make() {
        return boost::make_shared<CalibrationTransformatorFTMS15>(
            C::createConstantsFunctionalFtms1356(2e3, 10.0, kFreqHigh, 1, 0),
            C::createConstantsPhysicalFtms(kFreqLow, kFreqWidth, static_cast<int>(kBins)));
    }
};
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
// linear model's own masses, over the raw times of all bins.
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

enum class Direction { IndexToMass, MassToIndex };
enum class Form { InPlace, InToOut };

template <class Config, Direction D>
std::vector<double> inputs(std::int64_t n) {
    std::vector<double> values(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        values[static_cast<std::size_t>(i)] = static_cast<double>((i * 7919) % kBins) + 0.375;
    }
    if constexpr (D == Direction::MassToIndex) {
        Config::make()->DIndexToMass(values);
    }
    return values;
}

int parallelWorkers() {
    static const int kWorkers = [] {
        const char* text = std::getenv("QORV_BENCH_WORKERS");
        const int requested = text != nullptr ? std::atoi(text) : 0;
        return requested > 0 ? requested : 8;
    }();
    return kWorkers;
}

using bench::median;
using bench::secondsOf;

// One pass of the library's vector form.
template <Direction D, Form F>
void libraryPass(const ICalibrationTransformator& calibration, const std::vector<double>& source,
                 std::vector<double>& work) {
    if constexpr (F == Form::InPlace) {
        std::copy(source.begin(), source.end(), work.begin());
        if constexpr (D == Direction::IndexToMass) {
            calibration.DIndexToMass(work);
        } else {
            calibration.MassToDIndex(work);
        }
    } else if constexpr (D == Direction::IndexToMass) {
        calibration.DIndexToMass(source, work);
    } else {
        calibration.MassToDIndex(source, work);
    }
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
}

// The plain loop's formulas: the model's policies fed from its constants, and its index offset
// (a run-time value, as the library's formulas hold it: a literal 0 would let the compiler drop
// the offset's subtraction that the library makes for any offset).
template <class Model>
typename Model::Formulas plainFormulas(const Model& model) {
    typename Model::Formulas formulas;
    formulas.rawMass.UpdateFunctionalConstants(model.GetFunctionalConstants());
    formulas.rawIndex.UpdatePhysicalConstants(model.GetPhysicalConstants());
    formulas.indexOffset = model.GetIndexOffset();
    return formulas;
}

// One pass of the plain loop over the policies, its loop on a 64-byte boundary as the library's
// (so that neither gains from where the linker happens to put it).
template <Direction D, Form F, class Formulas>
__attribute__((noinline)) QORV_LINE_ALIGNED_LOOPS void plainPass(const Formulas& given,
                                                                 const std::vector<double>& source,
                                                                 std::vector<double>& out) {
    // A copy whose address never leaves this function, so that its coefficients stay in
    // registers.
    const Formulas formulas = given;
    const double offset = formulas.indexOffset;
    const double* in = source.data();
    if constexpr (F == Form::InPlace) {
        std::copy(source.begin(), source.end(), out.begin());
        in = out.data();
    }
    for (std::size_t i = 0; i < source.size(); ++i) {
        if constexpr (D == Direction::IndexToMass) {
            out[i] = formulas.rawMass.RawToMass(formulas.rawIndex.DIndexToRaw(in[i], offset));
        } else {
            out[i] = formulas.rawIndex.RawToDIndex(formulas.rawMass.MassToRaw(in[i]), offset);
        }
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
}

// Both loops write the same vector, run once untimed, and take turns going first.
template <class Config, Direction D, Form F>
void BM_Speed(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const auto model = Config::make();
    const auto formulas = plainFormulas(*model);
    const auto source = inputs<Config, D>(n);
    std::vector<double> out(source.size());
    qorv::sys::setThreadCount(1);
    plainPass<D, F>(formulas, source, out);
    const std::vector<double> plainValues = out;
    libraryPass<D, F>(*model, source, out);
    if (out != plainValues) {
        state.SkipWithError("the library's values differ from the plain loop's");
    }
    const auto timePlain = [&] {
        return secondsOf([&] { plainPass<D, F>(formulas, source, out); });
    };
    const auto timeLibrary = [&] {
        return secondsOf([&] { libraryPass<D, F>(*model, source, out); });
    };
    std::vector<double> ratios;
    double libraryTotal = 0.0;
    bool plainFirst = true;
    for (auto _ : state) {
        double plain = 0.0;
        double library = 0.0;
        if (plainFirst) {
            plain = timePlain();
            library = timeLibrary();
        } else {
            library = timeLibrary();
            plain = timePlain();
        }
        plainFirst = !plainFirst;
        ratios.push_back(plain / library);
        libraryTotal += library;
    }
    qorv::sys::setThreadCount(0);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["library_speed"] = median(ratios);
    state.counters["library_ns"] = 1e9 * libraryTotal / static_cast<double>(state.iterations() * n);
}

template <class Config, Direction D>
void BM_Workers(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const auto model = Config::make();
    const ICalibrationTransformator& calibration = *model;
    const auto source = inputs<Config, D>(n);
    std::vector<double> out(source.size());
    std::vector<double> serial, parallel, speedUps;
    const int workers = parallelWorkers();
    for (auto _ : state) {
        qorv::sys::setThreadCount(1);
        const double one =
            secondsOf([&] { libraryPass<D, Form::InToOut>(calibration, source, out); });
        qorv::sys::setThreadCount(static_cast<std::uint32_t>(workers));
        const double many =
            secondsOf([&] { libraryPass<D, Form::InToOut>(calibration, source, out); });
        serial.push_back(1e9 * one / static_cast<double>(n));
        parallel.push_back(1e9 * many / static_cast<double>(n));
        speedUps.push_back(one / many);
    }
    qorv::sys::setThreadCount(0);
    state.SetItemsProcessed(state.iterations() * n * 2);
    state.counters["serial_ns"] = median(serial);
    state.counters["workers_ns"] = median(parallel);
    state.counters["speed_up"] = median(speedUps);
    state.counters["workers"] = workers;
}

template <class Config, class Base, Direction D>
void BM_OnTop(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const auto model = Config::make();
    const auto base = Base::make();
    const auto source = inputs<Config, D>(n);
    std::vector<double> out(source.size());
    qorv::sys::setThreadCount(1);
    std::vector<double> ratios;
    for (auto _ : state) {
        const double reference =
            secondsOf([&] { libraryPass<D, Form::InToOut>(*base, source, out); });
        const double onTop = secondsOf([&] { libraryPass<D, Form::InToOut>(*model, source, out); });
        ratios.push_back(onTop / reference);
    }
    qorv::sys::setThreadCount(0);
    state.SetItemsProcessed(state.iterations() * n * 2);
    state.counters["cost_ratio"] = median(ratios);
}

void speedLengths(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
}

void workerLengths(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
}

#define QORV_SPEED_BENCHMARKS(Config)                                                        \
    BENCHMARK(BM_Speed<Config, Direction::IndexToMass, Form::InToOut>)->Apply(speedLengths); \
    BENCHMARK(BM_Speed<Config, Direction::IndexToMass, Form::InPlace>)->Apply(speedLengths); \
    BENCHMARK(BM_Speed<Config, Direction::MassToIndex, Form::InToOut>)->Apply(speedLengths); \
    BENCHMARK(BM_Speed<Config, Direction::MassToIndex, Form::InPlace>)->Apply(speedLengths)

#define QORV_WORKER_BENCHMARKS(Config)                                           \
    BENCHMARK(BM_Workers<Config, Direction::IndexToMass>)->Apply(workerLengths); \
    BENCHMARK(BM_Workers<Config, Direction::MassToIndex>)->Apply(workerLengths)

QORV_SPEED_BENCHMARKS(TOFQuadratic);
QORV_SPEED_BENCHMARKS(TOFLinear);
QORV_SPEED_BENCHMARKS(TOF2Cubic);
QORV_SPEED_BENCHMARKS(TOF2Quadratic);
QORV_SPEED_BENCHMARKS(TOF2Linear);
QORV_SPEED_BENCHMARKS(TravineQuadratic);
QORV_SPEED_BENCHMARKS(TravineLinear);
QORV_SPEED_BENCHMARKS(Linear);
QORV_SPEED_BENCHMARKS(FTMS04);
QORV_SPEED_BENCHMARKS(FTMS15);

QORV_WORKER_BENCHMARKS(TOFQuadratic);
QORV_WORKER_BENCHMARKS(TOF2Cubic);
QORV_WORKER_BENCHMARKS(TravineLinear);
QORV_WORKER_BENCHMARKS(FTMS15);
QORV_WORKER_BENCHMARKS(QPXTOFQuadratic);
QORV_WORKER_BENCHMARKS(VOLBTOF);
QORV_WORKER_BENCHMARKS(PSDTOFQuadratic);

#define QORV_ON_TOP_BENCHMARKS(Config, Base)                                         \
    BENCHMARK(BM_OnTop<Config, Base, Direction::IndexToMass>)->Apply(workerLengths); \
    BENCHMARK(BM_OnTop<Config, Base, Direction::MassToIndex>)->Apply(workerLengths)

QORV_ON_TOP_BENCHMARKS(VOLBTOF, TOFLinear);
QORV_ON_TOP_BENCHMARKS(PSDTOFQuadratic, TOFQuadratic);

// Prints the table, then the goals with the worst figures measured.
class GoalReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto counter = [&](const char* name) {
                const auto found = run.counters.find(name);
                return found == run.counters.end() ? -1.0 : found->second.value;
            };
            const double speed = counter("library_speed");
            if (speed >= 0.0 && (worstSpeed_ < 0.0 || speed < worstSpeed_)) {
                worstSpeed_ = speed;
                worstSpeedName_ = run.benchmark_name();
            }
            const double speedUp = counter("speed_up");
            const bool unforked = run.run_name.args == "1000" || run.run_name.args == "10000";
            if (speedUp >= 0.0 && unforked && (worstUnforked_ < 0.0 || speedUp < worstUnforked_)) {
                worstUnforked_ = speedUp;
                worstUnforkedName_ = run.benchmark_name();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void summarise() const {
        if (worstSpeed_ >= 0.0) {
            std::printf(
                "batch / plain loop on one core, median of interleaved passes: worst %.3f "
                "(%s); goal: at least 0.95 everywhere\n",
                worstSpeed_, worstSpeedName_.c_str());
        }
        if (worstUnforked_ >= 0.0) {
            std::printf(
                "serial / %d workers at 10^3 and 10^4 values (no fork below two grains of "
                "%lld): worst %.3f (%s); goal: about 1\n",
                parallelWorkers(), static_cast<long long>(Functors::kBatchGrain), worstUnforked_,
                worstUnforkedName_.c_str());
        }
    }

  private:
    double worstSpeed_ = -1.0;
    std::string worstSpeedName_;
    double worstUnforked_ = -1.0;
    std::string worstUnforkedName_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summarise();
    benchmark::Shutdown();
    return 0;
}
