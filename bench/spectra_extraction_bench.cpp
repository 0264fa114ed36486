// MS/MS extraction through ravo_read_korix_msms_v2 over a generated korix acquisition with
// thousands of precursors, against plain ZSTD_decompressDCtx of the same frames (what reading
// them costs at least); peak finding per spectrum by profile length; peak finding on 1 and 8
// threads; allocations per spectrum after warm-up (counted through the global operator new,
// which the loaded library uses too).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include <zstd.h>
#include <boost/filesystem/operations.hpp>

#include "qorv/algorithm/process-frames/SumPeakFinder.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/BlockEncoding.hpp"
#include "qorv/test/RandomFrames.hpp"
#include "ravodata/ravodata.h"

#include "AllocationCount.hpp"

namespace {

constexpr std::int64_t kParentFrames = 10;
constexpr std::int64_t kFragmentFrames = 100;
constexpr std::uint32_t kScans = 500;
constexpr std::uint32_t kPrecursorsPerFrame = 20;  // each over 25 scans: every scan is read once
constexpr std::uint32_t kScansPerPrecursor = kScans / kPrecursorsPerFrame;
constexpr std::uint32_t kMaxIndex = 400000;

// Parent frames 1..10 (few scans), fragment frames 11..110; precursor ids 1..2000, each in one
// fragment frame over its own 25 scans, with a parent among the ten.
struct Fixture {
    boost::filesystem::path folder =
        boost::filesystem::temp_directory_path() / "ravodata-bench-spectra";
    std::vector<std::vector<std::uint8_t>> compressed;  // zstd frames of the fragment frames
    std::size_t largestContent = 0;
    std::vector<std::int64_t> precursorIds;
    void* library = nullptr;
    decltype(&ravo_open) open = nullptr;
    decltype(&ravo_read_korix_msms_v2) readMsms = nullptr;
    uint64_t handle = 0;

    Fixture() {
        std::mt19937 rng(11);
        qorv::test::FrameAcquisition acq;
        qorv::test::RandomScanOptions options;
        options.numScans = kScans;
        options.maxPeaksPerScan = 120;
        options.maxIndex = kMaxIndex;
        options.maxIntensity = 300;
        options.strictlyAscending = false;
        options.emptyScanShare = 0.1;
        for (std::int64_t id = 1; id <= kParentFrames + kFragmentFrames; ++id) {
            qorv::test::TestFrame frame;
            frame.id = id;
            if (id > kParentFrames) {
                frame.scans = qorv::test::randomScans(rng, options);
                const auto block = qorv::test::encodeType2Block(frame.scans);
                compressed.emplace_back(block.begin() + 8, block.end());
                largestContent = std::max<std::size_t>(
                    largestContent,
                    ZSTD_getFrameContentSize(compressed.back().data(), compressed.back().size()));
            } else {
                frame.scans.assign(2, {});
            }
            acq.frames.push_back(frame);
        }
        std::int64_t precursor = 0;
        for (std::int64_t f = kParentFrames + 1; f <= kParentFrames + kFragmentFrames; ++f) {
            for (std::uint32_t w = 0; w < kPrecursorsPerFrame; ++w) {
                ++precursor;
                acq.precursors.push_back({precursor, 1 + precursor % kParentFrames, 0.0});
                acq.msmsWindows.push_back(
                    {precursor, f, w * kScansPerPrecursor, (w + 1) * kScansPerPrecursor});
                precursorIds.push_back(precursor);
            }
        }
        qorv::test::writeFrameAcquisition(folder, acq);
        library = dlopen(RAVODATA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        open = reinterpret_cast<decltype(&ravo_open)>(dlsym(library, "ravo_open"));
        readMsms = reinterpret_cast<decltype(&ravo_read_korix_msms_v2)>(
            dlsym(library, "ravo_read_korix_msms_v2"));
        handle = open(folder.string().c_str(), 0);
        if (handle == 0) {
            std::fprintf(stderr, "cannot open the generated acquisition\n");
            std::exit(1);
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void countPeaks(int64_t, uint32_t count, const double*, const float*, void* total) {
    *static_cast<std::uint64_t*>(total) += count;
}

void RawZstdFragmentFrames(benchmark::State& state) {
    Fixture& f = fixture();
    ZSTD_DCtx* context = ZSTD_createDCtx();
    std::vector<std::uint8_t> out(f.largestContent);
    for (auto _ : state) {
        for (const auto& in : f.compressed) {
            benchmark::DoNotOptimize(
                ZSTD_decompressDCtx(context, out.data(), out.size(), in.data(), in.size()));
        }
    }
    ZSTD_freeDCtx(context);
}

void LibraryMsmsExtraction(benchmark::State& state) {
    Fixture& f = fixture();
    std::uint64_t peaks = 0;
    const auto count = static_cast<uint32_t>(f.precursorIds.size());
    f.readMsms(f.handle, f.precursorIds.data(), count, countPeaks, &peaks);  // warm-up
    const std::uint64_t before = bench::allocations.load();
    for (auto _ : state) {
        if (f.readMsms(f.handle, f.precursorIds.data(), count, countPeaks, &peaks) != 1) {
            state.SkipWithError("ravo_read_korix_msms_v2 failed");
        }
    }
    state.counters["precursors"] = static_cast<double>(count);
    state.counters["allocations_per_spectrum"] =
        static_cast<double>(bench::allocations.load() - before) /
        (static_cast<double>(state.iterations()) * count);
}

// A sparse summed MS/MS profile: one peak every 200 indices on a zero background.
std::vector<int> sparseProfile(std::size_t length) {
    std::vector<int> profile(length, 0);
    for (std::size_t centre = 100; centre + 3 < length; centre += 200) {
        for (int k = 0; k <= 6; ++k) {
            const double z = k - 3;
            profile[centre + static_cast<std::size_t>(k) - 3] =
                static_cast<int>(1000.0 * std::exp(-0.5 * z * z));
        }
    }
    return profile;
}

qorv::algorithm::WidthTable benchWidths() {
    return qorv::algorithm::WidthTable(2.0e4, 2.0e4, 100.0, 15000.0);
}

void PeakFinding(benchmark::State& state) {
    const auto profile = sparseProfile(static_cast<std::size_t>(state.range(0)));
    qorv::algorithm::WidthTable widths = benchWidths();
    std::vector<double> positions;
    std::vector<float> heights, sums;
    const qorv::algorithm::PeakSink sink{&positions, &heights, &sums, 0.0F};
    qorv::algorithm::findSumPeaks(widths, profile, 0, sink);  // warm-up: scratch and table
    const std::uint64_t before = bench::allocations.load();
    for (auto _ : state) {
        positions.clear();
        heights.clear();
        sums.clear();
        qorv::algorithm::findSumPeaks(widths, profile, 0, sink);
    }
    state.counters["allocations_per_spectrum"] =
        static_cast<double>(bench::allocations.load() - before) /
        static_cast<double>(state.iterations());
    state.counters["ns_per_index"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(profile.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations());
}

// Every thread finds the peaks of its own profile with its own width table and scratch.
void PeakFindingThreads(benchmark::State& state) {
    const auto profile = sparseProfile(kMaxIndex);
    qorv::algorithm::WidthTable widths = benchWidths();
    std::vector<double> positions;
    std::vector<float> heights, sums;
    const qorv::algorithm::PeakSink sink{&positions, &heights, &sums, 0.0F};
    for (auto _ : state) {
        positions.clear();
        heights.clear();
        sums.clear();
        qorv::algorithm::findSumPeaks(widths, profile, 0, sink);
    }
    state.SetItemsProcessed(state.iterations());
}

constexpr int kRepetitions = 5;

BENCHMARK(RawZstdFragmentFrames)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(LibraryMsmsExtraction)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(PeakFinding)
    ->Unit(benchmark::kMicrosecond)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(kMaxIndex)
    ->Repetitions(kRepetitions);
BENCHMARK(PeakFindingThreads)
    ->Unit(benchmark::kMicrosecond)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime()
    ->Repetitions(kRepetitions);

}  // namespace

// Google Benchmark runs all repetitions of one benchmark before the next; the ratio is formed
// from the medians of the two.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Ratio : benchmark::ConsoleReporter {
        double raw = 0, extraction = 0;
        std::vector<std::pair<int, double>> rates;
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const Run& run : runs) {
                if (run.aggregate_name != "median") {
                    continue;
                }
                const auto& name = run.run_name.function_name;
                if (name == "RawZstdFragmentFrames")
                    raw = run.GetAdjustedRealTime();
                if (name == "LibraryMsmsExtraction")
                    extraction = run.GetAdjustedRealTime();
                if (name == "PeakFindingThreads") {
                    const auto rate = run.counters.find("items_per_second");
                    if (rate != run.counters.end()) {
                        rates.emplace_back(static_cast<int>(run.threads), rate->second.value);
                    }
                }
            }
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.raw > 0) {
        std::printf(
            "MS/MS extraction / raw zstd of the same frames, medians = %.2f "
            "(goal: at most 2)\n",
            reporter.extraction / reporter.raw);
    }
    double single = 0;
    for (const auto& [threads, rate] : reporter.rates) {
        if (threads == 1)
            single = rate;
        std::printf(
            "peak finding of 400000-index profiles, median: %.0f per second on %d "
            "thread(s)%s\n",
            rate, threads, threads == 8 && single > 0 ? "" : "");
        if (threads == 8 && single > 0) {
            std::printf("  8 threads / 1 thread = %.2f\n", rate / single);
        }
    }
    benchmark::Shutdown();
    return 0;
}
