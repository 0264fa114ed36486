// ravo_index_to_mz against the frame's own calibration called directly, and the cost of single
// conversions on one frame. The direct reference is the calibration the reader hands out for the
// frame (through a reader linked into this program), converting one vector into another with its
// DIndexToMass; the export converts the same indices from and into host arrays. Both use the same
// worker count (QORV_BENCH_WORKERS, else the OpenMP default). The export overhead is the median
// ratio of interleaved pairs of runs (each first in every other pair) over 10^6 indices. The
// single-value conversions count allocations through the global operator new, which the loaded
// library uses too: the cached path looks nothing up (no SQL), so it allocates nothing.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "AllocationCount.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/sys/ThreadCount.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "ravodata/ravodata.h"

using bench::allocations;

namespace {

constexpr std::size_t kIndices = 1000000;
constexpr int kPairs = 31;

std::uint32_t workers() {
    const char* text = std::getenv("QORV_BENCH_WORKERS");
    return text == nullptr ? 0u : static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
}

struct Fixture {
    boost::filesystem::path folder =
        boost::filesystem::temp_directory_path() / "ravodata-bench-conversions";
    void* library = nullptr;
    decltype(&ravo_open) open = nullptr;
    decltype(&ravo_index_to_mz) indexToMz = nullptr;
    uint64_t handle = 0;
    std::unique_ptr<qorv::io::ravo::OvdReader> reader;
    qorv::calibration::ICalibrationTransformatorPtr direct;
    std::vector<double> indices;

    Fixture() {
        qorv::test::FrameAcquisition acq;
        acq.calibrations.mz[0].dC1 = 20.0;  // compensated: the frame is warmer than its row
        qorv::test::TestFrame frame;
        frame.scans = {{}};
        frame.calibration.t1 = 27.5;
        acq.frames = {frame};
        qorv::test::writeFrameAcquisition(folder, acq);
        library = dlopen(RAVODATA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        open = reinterpret_cast<decltype(&ravo_open)>(dlsym(library, "ravo_open"));
        indexToMz =
            reinterpret_cast<decltype(&ravo_index_to_mz)>(dlsym(library, "ravo_index_to_mz"));
        reinterpret_cast<decltype(&ravo_set_num_threads)>(dlsym(library, "ravo_set_num_threads"))(
            workers());
        qorv::sys::setThreadCount(workers());
        handle = open(folder.string().c_str(), 0);
        reader = std::make_unique<qorv::io::ravo::OvdReader>(folder, false);
        direct = reader->getMzTrafo(1, false);
        for (std::size_t i = 0; i < kIndices; ++i) {
            indices.push_back(1000.0 + 0.39 * static_cast<double>(i));
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void DirectDIndexToMass(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<double> masses;
    for (auto _ : state) {
        f.direct->DIndexToMass(f.indices, masses);
        benchmark::DoNotOptimize(masses.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kIndices));
}

void ExportIndexToMz(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<double> masses(kIndices);
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.indexToMz(f.handle, 1, f.indices.data(), masses.data(),
                                             static_cast<uint32_t>(kIndices)));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kIndices));
}

void ExportSingleIndexCached(benchmark::State& state) {
    Fixture& f = fixture();
    double mass = 0.0;
    double index = 150000.0;
    f.indexToMz(f.handle, 1, &index, &mass, 1);
    const std::uint64_t before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.indexToMz(f.handle, 1, &index, &mass, 1));
        index += 1.0;
    }
    state.counters["allocations_per_call"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}

BENCHMARK(DirectDIndexToMass)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportIndexToMz)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportSingleIndexCached)->Unit(benchmark::kNanosecond)->Repetitions(5);

double seconds(const std::chrono::steady_clock::time_point& from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Export time over direct time of each pair, median.
double medianExportRatio() {
    Fixture& f = fixture();
    std::vector<double> masses(kIndices);
    std::vector<double> directMasses;
    std::vector<double> ratios;
    const auto timeExport = [&] {
        const auto start = std::chrono::steady_clock::now();
        f.indexToMz(f.handle, 1, f.indices.data(), masses.data(), static_cast<uint32_t>(kIndices));
        return seconds(start);
    };
    const auto timeDirect = [&] {
        const auto start = std::chrono::steady_clock::now();
        f.direct->DIndexToMass(f.indices, directMasses);
        return seconds(start);
    };
    for (int pair = 0; pair < kPairs; ++pair) {
        // Each goes first in every other pair, so that neither always meets idle workers.
        if (pair % 2 == 0) {
            const double exportTime = timeExport();
            ratios.push_back(exportTime / timeDirect());
        } else {
            const double directTime = timeDirect();
            ratios.push_back(timeExport() / directTime);
        }
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf(
        "ravo_index_to_mz over 10^6 indices / the frame's DIndexToMass, median of %d interleaved "
        "pairs: %.3f (goal: at most 1.05)\n",
        kPairs, medianExportRatio());
    benchmark::Shutdown();
    return 0;
}
