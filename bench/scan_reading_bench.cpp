// Whole frames read through ravo_read_scans_internal against plain ZSTD_decompressDCtx of the
// same frames (the physical floor of type 2 reading), the per-call cost of single scans, and
// failing reads per second on 1 and 8 threads (each thread on a handle of its own).
// Frames alternate so that every whole-frame read decompresses; allocations per call are
// counted through the global operator new, which the loaded library uses too.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <random>
#include <vector>

#include <zstd.h>
#include <boost/filesystem/operations.hpp>

#include "AllocationCount.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/BlockEncoding.hpp"
#include "qorv/test/RandomFrames.hpp"
#include "ravodata/ravodata.h"

using bench::allocations;

namespace {

constexpr int kFrames = 4;
constexpr std::uint32_t kScans = 500;

struct Fixture {
    boost::filesystem::path folder =
        boost::filesystem::temp_directory_path() / "ravodata-bench-frames";
    std::vector<std::vector<std::uint8_t>> compressed;  // the zstd frames of the blocks
    std::vector<std::size_t> contentSizes;
    void* library = nullptr;
    decltype(&ravo_open) open = nullptr;
    decltype(&ravo_read_scans_internal) read = nullptr;
    decltype(&ravo_close) close = nullptr;
    uint64_t handle = 0;

    Fixture() {
        std::mt19937 rng(3);
        qorv::test::FrameAcquisition acq;
        qorv::test::RandomScanOptions options;
        options.numScans = kScans;
        options.maxPeaksPerScan = 400;
        options.maxIndex = 400000;
        options.maxIntensity = 300;
        options.strictlyAscending = false;
        options.emptyScanShare = 0.1;
        for (int id = 1; id <= kFrames; ++id) {
            qorv::test::TestFrame frame;
            frame.id = id;
            frame.scans = qorv::test::randomScans(rng, options);
            const auto block = qorv::test::encodeType2Block(frame.scans);
            compressed.emplace_back(block.begin() + 8, block.end());
            contentSizes.push_back(
                ZSTD_getFrameContentSize(compressed.back().data(), compressed.back().size()));
            acq.frames.push_back(frame);
        }
        qorv::test::writeFrameAcquisition(folder, acq);
        library = dlopen(RAVODATA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        open = reinterpret_cast<decltype(&ravo_open)>(dlsym(library, "ravo_open"));
        read = reinterpret_cast<decltype(&ravo_read_scans_internal)>(
            dlsym(library, "ravo_read_scans_internal"));
        close = reinterpret_cast<decltype(&ravo_close)>(dlsym(library, "ravo_close"));
        handle = open(folder.string().c_str(), 0);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void RawZstdWholeFrames(benchmark::State& state) {
    Fixture& f = fixture();
    ZSTD_DCtx* context = ZSTD_createDCtx();
    std::vector<std::uint8_t> out(*std::max_element(f.contentSizes.begin(), f.contentSizes.end()));
    int frame = 0;
    for (auto _ : state) {
        const auto& in = f.compressed[static_cast<std::size_t>(frame)];
        benchmark::DoNotOptimize(
            ZSTD_decompressDCtx(context, out.data(), out.size(), in.data(), in.size()));
        frame = (frame + 1) % kFrames;
    }
    ZSTD_freeDCtx(context);
    state.SetItemsProcessed(state.iterations());
}

void LibraryWholeFrames(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<std::uint32_t> buffer(64 << 20);
    const auto bytes = static_cast<uint32_t>(buffer.size() * 4);
    for (int frame = 1; frame <= kFrames; ++frame) {  // warm-up
        f.read(f.handle, frame, 0, kScans, buffer.data(), bytes);
    }
    int frame = 0;
    const std::uint64_t before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.read(f.handle, frame + 1, 0, kScans, buffer.data(), bytes));
        frame = (frame + 1) % kFrames;
    }
    state.counters["allocations_per_call"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}

void LibrarySingleScan(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<std::uint32_t> buffer(4096);
    const auto bytes = static_cast<uint32_t>(buffer.size() * 4);
    std::uint32_t scan = 0;
    f.read(f.handle, 1, 0, 1, buffer.data(), bytes);
    const std::uint64_t before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.read(f.handle, 1, scan, scan + 1, buffer.data(), bytes));
        scan = (scan + 1) % kScans;
    }
    state.counters["allocations_per_call"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}

// A scan past the end of a cached frame: a traced error raised in the frame reader, caught and
// stored at the boundary (the stack trace is captured but, with logging below DEBUG, never
// looked up).
void LibraryFailures(benchmark::State& state) {
    Fixture& f = fixture();
    const uint64_t handle = f.open(f.folder.string().c_str(), 0);
    std::vector<std::uint32_t> buffer(4096);
    const auto bytes = static_cast<uint32_t>(buffer.size() * 4);
    f.read(handle, 1, 0, 1, buffer.data(), bytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.read(handle, 1, kScans, kScans + 1, buffer.data(), bytes));
    }
    f.close(handle);
    state.SetItemsProcessed(state.iterations());
}

// The fastest of several repetitions is the figure: on a shared machine the others measure the
// neighbours' load as much as the code.
constexpr int kRepetitions = 5;
double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(RawZstdWholeFrames)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min", fastest);
BENCHMARK(LibraryWholeFrames)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min", fastest);
BENCHMARK(LibrarySingleScan)
    ->Unit(benchmark::kNanosecond)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min", fastest);
BENCHMARK(LibraryFailures)
    ->Unit(benchmark::kMicrosecond)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime()
    ->Repetitions(kRepetitions);

}  // namespace

// Reports the whole-frame ratio after the runs.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Ratio : benchmark::ConsoleReporter {
        double raw = 0, library = 0;
        std::vector<std::pair<int, double>> failureRates;  // threads, median failures/s in all
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const Run& run : runs) {
                if (run.aggregate_name == "median" &&
                    run.run_name.function_name == "LibraryFailures") {
                    const auto rate = run.counters.find("items_per_second");
                    if (rate != run.counters.end()) {
                        failureRates.emplace_back(static_cast<int>(run.threads),
                                                  rate->second.value);
                    }
                }
                if (run.aggregate_name != "min") {
                    continue;
                }
                if (run.run_name.function_name == "RawZstdWholeFrames")
                    raw = run.GetAdjustedRealTime();
                if (run.run_name.function_name == "LibraryWholeFrames")
                    library = run.GetAdjustedRealTime();
            }
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.raw > 0) {
        std::printf("whole frames, fastest runs: library / raw zstd = %.2f (goal: at most 1.5)\n",
                    reporter.library / reporter.raw);
    }
    for (const auto& [threads, rate] : reporter.failureRates) {
        std::printf("failing reads, median: %.0f per second on %d thread(s) in all%s\n", rate,
                    threads, threads == 8 ? " (goal: at least 50000)" : "");
    }
    benchmark::Shutdown();
    return 0;
}
