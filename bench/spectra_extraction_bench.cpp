// MS/MS extraction through ravo_read_korix_msms_v2 over a generated korix acquisition with
// thousands of precursors, against plain ZSTD_decompressDCtx of the same frames (what reading
// them costs at least), as the median ratio of interleaved pairs of runs; the summed profiles of
// the same precursors (ravo_read_korix_profile_msms_v2, whose result is a dense array per
// precursor); peak finding per spectrum by profile length; peak finding on 1 and 8 threads;
// allocations per spectrum after warm-up (counted through the global operator new, which the
// loaded library uses too). RAVODATA_BENCH_LIBRARY names another build of the library to measure.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <zstd.h>
#include <boost/filesystem/operations.hpp>

#include "qorv/algorithm/datastructures/dataframe/DataFrame.hpp"
#include "qorv/algorithm/process-frames/SparseProfile.hpp"
#include "qorv/algorithm/process-frames/SumPeakFinder.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/BlockEncoding.hpp"
#include "qorv/test/RandomFrames.hpp"
#include "ravodata/ravodata.h"

#include "AllocationCount.hpp"
#include "Interleaved.hpp"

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
    // The library's thread count; 0 for one per core.
    void useThreads(std::int64_t count) const {
        setThreads(count > 0 ? static_cast<std::uint32_t>(count)
                             : std::max(1U, std::thread::hardware_concurrency()));
    }

    boost::filesystem::path folder =
        boost::filesystem::temp_directory_path() / "ravodata-bench-spectra";
    std::vector<std::vector<std::uint8_t>> compressed;  // zstd frames of the fragment frames
    std::size_t largestContent = 0;
    std::vector<std::int64_t> precursorIds;
    void* library = nullptr;
    decltype(&ravo_open) open = nullptr;
    decltype(&ravo_read_korix_msms_v2) readMsms = nullptr;
    decltype(&ravo_read_korix_profile_msms_v2) readProfiles = nullptr;
    decltype(&ravo_set_num_threads) setThreads = nullptr;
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
        const char* other = std::getenv("RAVODATA_BENCH_LIBRARY");
        library = dlopen(other != nullptr && *other != 0 ? other : RAVODATA_LIBRARY_PATH,
                         RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            std::fprintf(stderr, "%s\n", dlerror());
            std::exit(1);
        }
        open = reinterpret_cast<decltype(&ravo_open)>(dlsym(library, "ravo_open"));
        readMsms = reinterpret_cast<decltype(&ravo_read_korix_msms_v2)>(
            dlsym(library, "ravo_read_korix_msms_v2"));
        readProfiles = reinterpret_cast<decltype(&ravo_read_korix_profile_msms_v2)>(
            dlsym(library, "ravo_read_korix_profile_msms_v2"));
        setThreads = reinterpret_cast<decltype(&ravo_set_num_threads)>(
            dlsym(library, "ravo_set_num_threads"));
        useThreads(0);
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

void countPoints(int64_t, uint32_t count, const int32_t*, void* total) {
    *static_cast<std::uint64_t*>(total) += count;
}

// Every fragment frame decompressed once, as a reader of the frames must at least.
struct RawZstd {
    ZSTD_DCtx* context = ZSTD_createDCtx();
    std::vector<std::uint8_t> out;
    explicit RawZstd(const Fixture& f) : out(f.largestContent) {}
    ~RawZstd() { ZSTD_freeDCtx(context); }
    RawZstd(const RawZstd&) = delete;
    RawZstd& operator=(const RawZstd&) = delete;
    void operator()(const Fixture& f) {
        for (const auto& in : f.compressed) {
            benchmark::DoNotOptimize(
                ZSTD_decompressDCtx(context, out.data(), out.size(), in.data(), in.size()));
        }
    }
};

void RawZstdFragmentFrames(benchmark::State& state) {
    Fixture& f = fixture();
    RawZstd zstd(f);
    for (auto _ : state) {
        zstd(f);
    }
}

bool extractAll(Fixture& f, std::uint64_t& peaks) {
    const auto count = static_cast<uint32_t>(f.precursorIds.size());
    return f.readMsms(f.handle, f.precursorIds.data(), count, countPeaks, &peaks) == 1;
}

// With the library's thread count of the argument (0: one per core).
void LibraryMsmsExtraction(benchmark::State& state) {
    Fixture& f = fixture();
    f.useThreads(state.range(0));
    std::uint64_t peaks = 0;
    extractAll(f, peaks);  // warm-up
    const std::uint64_t before = bench::allocations.load();
    for (auto _ : state) {
        if (!extractAll(f, peaks)) {
            state.SkipWithError("ravo_read_korix_msms_v2 failed");
        }
    }
    const auto count = static_cast<double>(f.precursorIds.size());
    state.counters["precursors"] = count;
    state.counters["allocations_per_spectrum"] =
        static_cast<double>(bench::allocations.load() - before) /
        (static_cast<double>(state.iterations()) * count);
    f.useThreads(0);
}

// `extraction_over_zstd`: the median of (extraction time / decompression time) over pairs of
// runs taken one right after the other, which a busy machine slows alike.
void MsmsExtractionOverZstd(benchmark::State& state) {
    Fixture& f = fixture();
    f.useThreads(state.range(0));
    RawZstd zstd(f);
    std::uint64_t peaks = 0;
    extractAll(f, peaks);  // warm-up
    std::vector<double> ratios, raws, extractions;
    bool zstdFirst = true;
    for (auto _ : state) {
        // Which run goes first alternates, so that neither always finds the caches warm.
        double raw = 0.0;
        double extraction = 0.0;
        if (zstdFirst) {
            raw = bench::secondsOf([&] { zstd(f); });
        }
        extraction = bench::secondsOf([&] { extractAll(f, peaks); });
        if (!zstdFirst) {
            raw = bench::secondsOf([&] { zstd(f); });
        }
        zstdFirst = !zstdFirst;
        ratios.push_back(extraction / raw);
        raws.push_back(raw * 1e3);
        extractions.push_back(extraction * 1e3);
    }
    state.counters["extraction_over_zstd"] = bench::median(ratios);
    state.counters["zstd_ms"] = bench::median(raws);
    state.counters["extraction_ms"] = bench::median(extractions);
    f.useThreads(0);
}

// The summed profiles of the same precursors: a dense array of every index per precursor.
void LibraryProfileMsmsExtraction(benchmark::State& state) {
    Fixture& f = fixture();
    std::uint64_t points = 0;
    const auto count = static_cast<uint32_t>(f.precursorIds.size());
    f.readProfiles(f.handle, f.precursorIds.data(), count, countPoints, &points);  // warm-up
    const std::uint64_t before = bench::allocations.load();
    for (auto _ : state) {
        if (f.readProfiles(f.handle, f.precursorIds.data(), count, countPoints, &points) != 1) {
            state.SkipWithError("ravo_read_korix_profile_msms_v2 failed");
        }
    }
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

// Finds the peaks of `profile` (dense or sparse) once to warm up the scratch and the width
// table, then once per iteration, counting the allocations.
template <class Profile>
void findPeaksRepeatedly(benchmark::State& state, Profile& profile) {
    qorv::algorithm::WidthTable widths = benchWidths();
    std::vector<double> positions;
    std::vector<float> heights, sums;
    const qorv::algorithm::PeakSink sink{&positions, &heights, &sums, 0.0F};
    qorv::algorithm::findSumPeaks(widths, profile, 0, sink);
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
    state.SetItemsProcessed(state.iterations());
}

void PeakFinding(benchmark::State& state) {
    const auto profile = sparseProfile(static_cast<std::size_t>(state.range(0)));
    findPeaksRepeatedly(state, profile);
    state.counters["ns_per_index"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(profile.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same profiles as the sums of a sparse profile, the form MS/MS spectra are searched in:
// the cost follows the number of values, not the length.
void SparsePeakFinding(benchmark::State& state) {
    const auto dense = sparseProfile(static_cast<std::size_t>(state.range(0)));
    qorv::algorithm::DataFrame<int, int> frame(0, 0, true);
    const auto values = static_cast<std::size_t>(
        std::count_if(dense.begin(), dense.end(), [](int v) { return v != 0; }));
    auto [indicesAt, valuesAt] = frame.startWriteScan(values);
    for (std::size_t j = 0; j < dense.size(); ++j) {
        if (dense[j] != 0) {
            *indicesAt++ = static_cast<int>(j);
            *valuesAt++ = dense[j];
        }
    }
    frame.commitScan();
    qorv::algorithm::SparseProfile profile;
    profile.setParameters(0, dense.size());
    profile.project(frame);
    findPeaksRepeatedly(state, profile);
    state.counters["values"] = static_cast<double>(values);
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
BENCHMARK(LibraryMsmsExtraction)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->Arg(1)
    ->Arg(8)
    ->Arg(0);
// The library's thread count of 1, then one per core.
BENCHMARK(MsmsExtractionOverZstd)->Unit(benchmark::kMillisecond)->Iterations(21)->Arg(1)->Arg(0);
BENCHMARK(LibraryProfileMsmsExtraction)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
// Profile lengths from 10^3 to the longest MS/MS profile of the acquisition.
void byProfileLength(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
    for (const std::int64_t length :
         {std::int64_t{1000}, std::int64_t{10000}, std::int64_t{100000}, std::int64_t{kMaxIndex}}) {
        b->Arg(length);
    }
}
BENCHMARK(PeakFinding)->Apply(byProfileLength);
BENCHMARK(SparsePeakFinding)->Apply(byProfileLength);
BENCHMARK(PeakFindingThreads)
    ->Unit(benchmark::kMicrosecond)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime()
    ->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Ratio : benchmark::ConsoleReporter {
        std::vector<std::pair<std::string, double>> extractionOverZstd;  // by thread count
        std::vector<std::pair<int, double>> rates;
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const Run& run : runs) {
                const auto& name = run.run_name.function_name;
                // One run, or the median of repeated runs.
                const bool figure = run.aggregate_name.empty() || run.aggregate_name == "median";
                if (name == "MsmsExtractionOverZstd" && figure) {
                    extractionOverZstd.emplace_back(
                        run.run_name.args == "1" ? "1 thread" : "a thread per core",
                        run.counters.at("extraction_over_zstd").value);
                }
                if (run.aggregate_name != "median") {
                    continue;
                }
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
    for (const auto& [threads, ratio] : reporter.extractionOverZstd) {
        std::printf(
            "MS/MS extraction with %s / raw zstd of the same frames, median of interleaved pairs "
            "= %.2f (goal: at most 2)\n",
            threads.c_str(), ratio);
    }
    double single = 0;
    for (const auto& [threads, rate] : reporter.rates) {
        if (threads == 1)
            single = rate;
        std::printf(
            "peak finding of 400000-index profiles, median: %.0f per second on %d thread(s)\n",
            rate, threads);
        if (threads == 8 && single > 0) {
            std::printf("  8 threads / 1 thread = %.2f\n", rate / single);
        }
    }
    benchmark::Shutdown();
    return 0;
}
