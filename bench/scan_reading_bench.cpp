// Scan reading through the exported functions against the physical floor of each layout: whole
// frames of compression type 2 against plain ZSTD_decompressDCtx of the same frame, of type 1
// against plain lzf_decompress of the frame's scans; frames of 100 x 50, 1000 x 500 and
// 5000 x 2000 peaks (scans x peaks per scan), through ravo_read_scans_internal and
// ravo_read_scans_v2. Each iteration times the reference and then the library, interleaved, and
// the figure is the median of their ratios. Frames alternate, so that every whole-frame read
// decompresses.
//
// Goals (printed after the runs with the worst figure measured):
//   whole frames, type 2: _internal at most 1.15, _v2 at most 1.25 times raw zstd;
//   whole frames, type 1: at most 1.15 times raw LZF;
//   the size query and then the read: at most 1.1 times the read alone;
//   single scans of a loaded type 1 frame: served from the bytes held, about as fast as type 2;
//   8 handles on 8 threads: each read as fast as on 1 thread (on an otherwise idle machine), or
//   at least scaling as raw decompression of the same frames on 8 threads does;
//   repeated reads allocate nothing (allocations_per_call, counted through the global operator
//   new, which the loaded library uses too); an open handle holds at most 1 MB until it reads.
// Also: failing reads per second on 1 and 8 threads (each thread on a handle of its own).
//
// RAVODATA_BENCH_LIBRARY names another build of the library to measure.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <lzf.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <zstd.h>
#include <boost/filesystem/operations.hpp>

#include "AllocationCount.hpp"
#include "Interleaved.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/BlockEncoding.hpp"
#include "ravodata/ravodata.h"

using bench::allocations;

namespace {

namespace fs = boost::filesystem;

constexpr int kFrames = 2;
constexpr int kThreads = 8;
// Room for the figures of every iteration, reserved before the timed loops.
constexpr std::size_t kMostIterations = std::size_t{1} << 22;

struct Shape {
    std::uint32_t scans;
    std::uint32_t peaks;  // per scan
};
constexpr Shape kShapes[] = {{100, 50}, {1000, 500}, {5000, 2000}};

// The exported functions, from the library loaded at run time.
struct Library {
    void* handle = nullptr;
    decltype(&ravo_open) open = nullptr;
    decltype(&ravo_close) close = nullptr;
    decltype(&ravo_read_scans_internal) readInternal = nullptr;
    decltype(&ravo_read_scans_v2) readV2 = nullptr;

    Library() {
        const char* path = std::getenv("RAVODATA_BENCH_LIBRARY");
        handle = dlopen(path != nullptr && *path != 0 ? path : RAVODATA_LIBRARY_PATH,
                        RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "%s\n", dlerror());
            std::exit(1);
        }
        open = reinterpret_cast<decltype(open)>(dlsym(handle, "ravo_open"));
        close = reinterpret_cast<decltype(close)>(dlsym(handle, "ravo_close"));
        readInternal =
            reinterpret_cast<decltype(readInternal)>(dlsym(handle, "ravo_read_scans_internal"));
        readV2 = reinterpret_cast<decltype(readV2)>(dlsym(handle, "ravo_read_scans_v2"));
    }
};

Library& library() {
    static Library l;
    return l;
}

// One acquisition of kFrames frames of one shape and layout, with the blocks' compressed bytes
// for the references.
struct Acquisition {
    fs::path folder;
    Shape shape;
    int type;
    std::vector<std::vector<std::uint8_t>> zstdFrames;             // type 2
    std::vector<std::vector<std::vector<std::uint8_t>>> lzfScans;  // type 1, per frame
    std::size_t largestContent = 0;
    std::uint32_t wholeFrameBytes = 0;

    Acquisition(Shape s, int compressionType) : shape(s), type(compressionType) {
        folder = fs::temp_directory_path() /
                 ("ravodata-bench-" + std::to_string(type) + "-" + std::to_string(s.scans));
        std::mt19937 rng(3);
        qorv::test::FrameAcquisition acq;
        acq.setCompressionType(static_cast<qorv::io::ravo::CompressionType>(type));
        acq.globalMetadata["DigitizerNumSamples"] = "400000";
        for (int id = 1; id <= kFrames; ++id) {
            qorv::test::TestFrame frame;
            frame.id = id;
            frame.accumulationTime = 75.0;
            frame.scans.resize(s.scans);
            std::uint64_t peaks = 0;
            for (auto& scan : frame.scans) {
                // Ascending indices below 400000, intensities as a detector gives them.
                auto index = static_cast<std::uint32_t>(rng() % 100);
                for (std::uint32_t p = 0; p < s.peaks; ++p) {
                    index += 1 + static_cast<std::uint32_t>(rng() % (300000 / s.peaks));
                    scan.push_back({index, 1 + static_cast<std::uint32_t>(rng() % 300)});
                }
                peaks += scan.size();
            }
            wholeFrameBytes = static_cast<std::uint32_t>(4 * (s.scans + 2 * peaks));
            if (type == 2) {
                const auto block = qorv::test::encodeType2Block(frame.scans);
                zstdFrames.emplace_back(block.begin() + 8, block.end());
                largestContent = std::max<std::size_t>(
                    largestContent,
                    ZSTD_getFrameContentSize(zstdFrames.back().data(), zstdFrames.back().size()));
            } else {
                std::vector<std::vector<std::uint8_t>> scans;
                for (const auto& scan : frame.scans) {
                    const auto rle = qorv::test::encodeUimfRle(scan);
                    std::vector<std::uint8_t> bytes(4 * rle.size());
                    std::memcpy(bytes.data(), rle.data(), bytes.size());
                    largestContent = std::max(largestContent, bytes.size());
                    scans.push_back(qorv::test::lzfCompress(bytes));
                }
                lzfScans.push_back(std::move(scans));
            }
            acq.frames.push_back(std::move(frame));
        }
        qorv::test::writeFrameAcquisition(folder, acq);
    }
};

Acquisition& acquisition(int type, std::size_t shape) {
    static std::map<std::pair<int, std::size_t>, Acquisition> all;
    const auto key = std::make_pair(type, shape);
    auto found = all.find(key);
    if (found == all.end()) {
        found = all.emplace(key, Acquisition(kShapes[shape], type)).first;
    }
    return found->second;
}

using bench::median;
using bench::secondsOf;

// The physical floor of reading frame `frame` (0-based): its block decompressed from memory.
struct Reference {
    Acquisition& acq;
    ZSTD_DCtx* context = ZSTD_createDCtx();
    std::vector<std::uint8_t> out;
    explicit Reference(Acquisition& a) : acq(a), out(a.largestContent) {}
    ~Reference() { ZSTD_freeDCtx(context); }
    void operator()(int frame) {
        if (acq.type == 2) {
            const auto& in = acq.zstdFrames[static_cast<std::size_t>(frame)];
            benchmark::DoNotOptimize(
                ZSTD_decompressDCtx(context, out.data(), out.size(), in.data(), in.size()));
            return;
        }
        for (const auto& scan : acq.lzfScans[static_cast<std::size_t>(frame)]) {
            benchmark::DoNotOptimize(lzf_decompress(scan.data(), static_cast<unsigned>(scan.size()),
                                                    out.data(), static_cast<unsigned>(out.size())));
        }
        benchmark::ClobberMemory();
    }
};

enum class Entry { Internal, V2 };

decltype(&ravo_read_scans_v2) entry(Entry e) {
    return e == Entry::Internal ? library().readInternal : library().readV2;
}

void publishAllocations(benchmark::State& state, std::uint64_t before, std::uint64_t calls) {
    state.counters["allocations_per_call"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(calls);
}

// Whole frames: `library_over_floor` is the median of (library time / reference time).
template <int Type, Entry E>
void BM_WholeFrames(benchmark::State& state) {
    Acquisition& acq = acquisition(Type, static_cast<std::size_t>(state.range(0)));
    Reference reference(acq);
    const auto read = entry(E);
    const uint64_t handle = library().open(acq.folder.string().c_str(), 0);
    std::vector<std::uint32_t> buffer(acq.wholeFrameBytes / 4);
    for (int frame = 1; frame <= kFrames; ++frame) {  // warm-up: the buffers grow
        read(handle, frame, 0, acq.shape.scans, buffer.data(), acq.wholeFrameBytes);
    }
    std::vector<double> ratios;
    ratios.reserve(kMostIterations);  // so that the loop allocates nothing of its own
    int frame = 0;
    std::uint64_t calls = 0;
    const std::uint64_t before = allocations.load();
    for (auto _ : state) {
        const double floor = secondsOf([&] { reference(frame); });
        const double lib = secondsOf([&] {
            benchmark::DoNotOptimize(
                read(handle, frame + 1, 0, acq.shape.scans, buffer.data(), acq.wholeFrameBytes));
        });
        ++calls;
        ratios.push_back(lib / floor);
        frame = (frame + 1) % kFrames;
    }
    publishAllocations(state, before, calls);
    library().close(handle);
    state.counters["library_over_floor"] = median(ratios);
}

// The size query and then the read, against the read alone, interleaved.
template <int Type>
void BM_SizeQueryThenRead(benchmark::State& state) {
    Acquisition& acq = acquisition(Type, static_cast<std::size_t>(state.range(0)));
    const auto read = library().readV2;
    const uint64_t handle = library().open(acq.folder.string().c_str(), 0);
    std::vector<std::uint32_t> buffer(acq.wholeFrameBytes / 4);
    std::vector<double> ratios;
    int frame = 0;
    for (auto _ : state) {
        const double alone = secondsOf([&] {
            read(handle, frame + 1, 0, acq.shape.scans, buffer.data(), acq.wholeFrameBytes);
        });
        frame = (frame + 1) % kFrames;
        const double pair = secondsOf([&] {
            const uint32_t bytes = read(handle, frame + 1, 0, acq.shape.scans, nullptr, 0);
            read(handle, frame + 1, 0, acq.shape.scans, buffer.data(), bytes);
        });
        frame = (frame + 1) % kFrames;
        ratios.push_back(pair / alone);
    }
    library().close(handle);
    state.counters["pair_over_read"] = median(ratios);
}

// Single scans of a loaded frame, type 1 and type 2 interleaved: `type1_over_type2`.
void BM_SingleScans(benchmark::State& state) {
    Acquisition& type1 = acquisition(1, 1);
    Acquisition& type2 = acquisition(2, 1);
    const auto read = library().readV2;
    const uint64_t handle1 = library().open(type1.folder.string().c_str(), 0);
    const uint64_t handle2 = library().open(type2.folder.string().c_str(), 0);
    std::vector<std::uint32_t> buffer(type1.wholeFrameBytes / 4);
    read(handle1, 1, 0, type1.shape.scans, buffer.data(), type1.wholeFrameBytes);
    read(handle2, 1, 0, type2.shape.scans, buffer.data(), type2.wholeFrameBytes);
    constexpr std::uint32_t kBatch = 64;
    const auto bytes = static_cast<uint32_t>(4 * buffer.size());
    std::vector<double> ratios, ns1, ns2;
    for (auto* figures : {&ratios, &ns1, &ns2}) {
        figures->reserve(kMostIterations);
    }
    std::uint32_t scan = 0;
    std::uint64_t calls = 0;
    const std::uint64_t before = allocations.load();
    for (auto _ : state) {
        const auto scans = [&](uint64_t handle) {
            for (std::uint32_t k = 0; k < kBatch; ++k) {
                const std::uint32_t s = (scan + 7 * k) % type1.shape.scans;
                benchmark::DoNotOptimize(read(handle, 1, s, s + 1, buffer.data(), bytes));
            }
        };
        const double one = secondsOf([&] { scans(handle1); });
        const double two = secondsOf([&] { scans(handle2); });
        scan = (scan + 1) % type1.shape.scans;
        calls += 2 * kBatch;
        ratios.push_back(one / two);
        ns1.push_back(1e9 * one / kBatch);
        ns2.push_back(1e9 * two / kBatch);
    }
    publishAllocations(state, before, calls);
    library().close(handle1);
    library().close(handle2);
    state.counters["type1_ns"] = median(ns1);
    state.counters["type2_ns"] = median(ns2);
    state.counters["type1_over_type2"] = median(ratios);
}

// Host threads that live through a benchmark, as a host's own pool would: neither starting a
// thread nor the OpenMP runtime's worker pool, which it builds per host thread on that thread's
// first parallel region, is timed.
class HostThreads {
  public:
    explicit HostThreads(int count) {
        for (int t = 0; t < count; ++t) {
            threads_.emplace_back([this, t] { serve(t); });
        }
    }
    HostThreads(const HostThreads&) = delete;
    HostThreads& operator=(const HostThreads&) = delete;
    ~HostThreads() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            ++round_;
        }
        wake_.notify_all();
        for (auto& thread : threads_) {
            thread.join();
        }
    }

    // Seconds until work(t) has returned on threads t = 0 .. count - 1, started at once.
    double secondsOf(const std::function<void(int)>& work, int count) {
        const auto start = std::chrono::steady_clock::now();
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            work_ = &work;
            active_ = count;
            pending_ = count;
            ++round_;
        }
        wake_.notify_all();
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return pending_ == 0; });
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

  private:
    void serve(int t) {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return round_ != seen; });
            seen = round_;
            if (stop_) {
                return;
            }
            if (t >= active_) {
                continue;
            }
            const std::function<void(int)>* work = work_;
            lock.unlock();
            (*work)(t);
            lock.lock();
            if (--pending_ == 0) {
                done_.notify_one();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* work_ = nullptr;
    int active_ = 0;
    int pending_ = 0;
    std::uint64_t round_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

// Whole-frame reads on 1 thread and on 8 threads with a handle each, against the same on raw
// decompression of the frames' bytes (a context and buffer per thread): what the machine itself
// loses when 8 threads decompress at once (memory bandwidth, the shared L3), so that what is
// left is the library's. Each iteration measures both scalings, each first in every other
// iteration. `threads_over_one` is the median of (time per read on 8 threads / on 1) of the
// library, `floor_threads_over_one` that of raw decompression, `scaling_over_floor` the median
// of the library's scaling over the decompression's of the same iteration; `read_ms_one` and
// `read_ms_eight` the library's median milliseconds per read on 1 and on 8 threads (a read that
// forks workers of its own is faster alone, so its scaling grows; these tell whether 8 reads at
// once lose time to each other's workers). The same 8 host threads serve every measurement.
// Frames of 1000 x 500 peaks (4 MB a read: 8 of them fill the L3) and of 100 x 50 (they stay in
// each core's L2).
template <int Type>
void BM_Handles(benchmark::State& state) {
    const auto shape = static_cast<std::size_t>(state.range(0));
    Acquisition& acq = acquisition(Type, shape);
    // 8 reads of the 1000 x 500 frame, and as many of a smaller frame as make the same peaks.
    const auto peaksOf = [](const Shape& s) { return std::uint64_t{s.scans} * s.peaks; };
    const int kReads = static_cast<int>(8 * peaksOf(kShapes[1]) / peaksOf(kShapes[shape]));
    std::vector<uint64_t> handles;
    std::vector<std::vector<std::uint32_t>> buffers;
    std::vector<std::unique_ptr<Reference>> references;
    for (int t = 0; t < kThreads; ++t) {
        handles.push_back(library().open(acq.folder.string().c_str(), 0));
        buffers.emplace_back(acq.wholeFrameBytes / 4);
        references.push_back(std::make_unique<Reference>(acq));
    }
    const std::function<void(int)> reads = [&](int t) {
        for (int r = 0; r < kReads; ++r) {
            library().readV2(handles[static_cast<std::size_t>(t)], r % kFrames + 1, 0,
                             acq.shape.scans, buffers[static_cast<std::size_t>(t)].data(),
                             acq.wholeFrameBytes);
        }
    };
    const std::function<void(int)> decompressions = [&](int t) {
        for (int r = 0; r < kReads; ++r) {
            (*references[static_cast<std::size_t>(t)])(r % kFrames);
        }
    };
    // Milliseconds per read of the library on 1 and on 8 threads, of the last scaling measured.
    double oneMs = 0.0;
    double manyMs = 0.0;
    HostThreads host(kThreads);
    const auto scaling = [&](const std::function<void(int)>& work, bool ofLibrary) {
        const double one = host.secondsOf(work, 1);
        const double many = host.secondsOf(work, kThreads);
        if (ofLibrary) {
            oneMs = 1e3 * one / kReads;
            manyMs = 1e3 * many / kReads;
        }
        return many / one;
    };
    host.secondsOf(reads, kThreads);  // warm-up: every handle's buffers grow
    host.secondsOf(decompressions, kThreads);
    std::vector<double> ratios, floorRatios, overFloor, readsOne, readsMany;
    bool libraryFirst = true;
    for (auto _ : state) {
        double lib = 0.0;
        double floor = 0.0;
        if (libraryFirst) {
            lib = scaling(reads, true);
            floor = scaling(decompressions, false);
        } else {
            floor = scaling(decompressions, false);
            lib = scaling(reads, true);
        }
        libraryFirst = !libraryFirst;
        ratios.push_back(lib);
        floorRatios.push_back(floor);
        overFloor.push_back(lib / floor);
        readsOne.push_back(oneMs);
        readsMany.push_back(manyMs);
    }
    for (const uint64_t handle : handles) {
        library().close(handle);
    }
    state.counters["read_ms_one"] = median(readsOne);
    state.counters["read_ms_eight"] = median(readsMany);
    state.counters["threads_over_one"] = median(ratios);
    state.counters["floor_threads_over_one"] = median(floorRatios);
    state.counters["scaling_over_floor"] = median(overFloor);
}

// A scan past the end of a cached frame: a traced error raised in the frame reader, caught and
// stored at the boundary (the stack trace is captured but, with logging below DEBUG, never
// looked up).
void LibraryFailures(benchmark::State& state) {
    Acquisition& acq = acquisition(2, 0);
    const uint64_t handle = library().open(acq.folder.string().c_str(), 0);
    std::vector<std::uint32_t> buffer(4096);
    const auto bytes = static_cast<uint32_t>(buffer.size() * 4);
    library().readInternal(handle, 1, 0, 1, buffer.data(), bytes);
    const std::uint32_t past = acq.shape.scans;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            library().readInternal(handle, 1, past, past + 1, buffer.data(), bytes));
    }
    library().close(handle);
    state.SetItemsProcessed(state.iterations());
}

// Bytes the process has taken from malloc and not given back.
std::int64_t mallocBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

std::int64_t residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0) {
            return std::atoll(line.c_str() + 6) * 1024;
        }
    }
    return 0;
}

// Memory of 50 open handles that have read nothing, per handle: what they took from malloc
// (resident or not) and how much the resident set grew.
void BM_OpenHandles(benchmark::State& state) {
    Acquisition& acq = acquisition(state.range(0) == 0 ? 1 : 2, 0);
    constexpr int kHandles = 50;
    std::vector<double> held, resident;
    for (auto _ : state) {
        const std::int64_t mallocBefore = mallocBytes();
        const std::int64_t residentBefore = residentBytes();
        std::vector<uint64_t> handles;
        for (int h = 0; h < kHandles; ++h) {
            handles.push_back(library().open(acq.folder.string().c_str(), 0));
        }
        held.push_back(static_cast<double>(mallocBytes() - mallocBefore) / kHandles);
        resident.push_back(static_cast<double>(residentBytes() - residentBefore) / kHandles);
        for (const uint64_t handle : handles) {
            library().close(handle);
        }
    }
    state.counters["held_bytes_per_handle"] = median(held);
    state.counters["resident_bytes_per_handle"] = median(resident);
}

void shapes(benchmark::internal::Benchmark* b) {
    b->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
}

BENCHMARK(BM_WholeFrames<2, Entry::Internal>)->Apply(shapes);
BENCHMARK(BM_WholeFrames<2, Entry::V2>)->Apply(shapes);
BENCHMARK(BM_WholeFrames<1, Entry::Internal>)->Apply(shapes);
BENCHMARK(BM_WholeFrames<1, Entry::V2>)->Apply(shapes);
BENCHMARK(BM_SizeQueryThenRead<2>)->Apply(shapes);
BENCHMARK(BM_SizeQueryThenRead<1>)->Apply(shapes);
BENCHMARK(BM_SingleScans)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Handles<2>)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);
BENCHMARK(BM_Handles<1>)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);
BENCHMARK(BM_OpenHandles)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryFailures)
    ->Unit(benchmark::kMicrosecond)
    ->Threads(1)
    ->Threads(kThreads)
    ->UseRealTime()
    ->Repetitions(5);

// Collects the worst figure of each goal and prints the goals after the table.
class GoalReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            for (const auto& [counter, value] : run.counters) {
                Worst& worst = worst_[goalOf(name, counter)];
                if (worst.name.empty() || worse(counter, value.value, worst.value)) {
                    worst = {value.value, run.benchmark_name()};
                }
            }
            if (run.aggregate_name == "median" && name == "LibraryFailures") {
                const auto rate = run.counters.find("items_per_second");
                if (rate != run.counters.end()) {
                    failureRates_.emplace_back(static_cast<int>(run.threads), rate->second.value);
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void summarise() const {
        const auto line = [&](const std::string& goal, const char* text) {
            const auto found = worst_.find(goal);
            if (found != worst_.end()) {
                std::printf("%-58s worst %8.3f  %s\n", text, found->second.value,
                            found->second.name.c_str());
            }
        };
        line("WholeFrames<2, Entry::Internal>", "type 2 _internal / raw zstd (goal: at most 1.15)");
        line("WholeFrames<2, Entry::V2>", "type 2 _v2 / raw zstd (goal: at most 1.25)");
        line("WholeFrames<1, Entry::Internal>", "type 1 _internal / raw LZF (goal: at most 1.15)");
        line("WholeFrames<1, Entry::V2>", "type 1 _v2 / raw LZF (goal: at most 1.15)");
        line("SizeQuery<2>", "type 2 size query + read / read (goal: at most 1.1)");
        line("SizeQuery<1>", "type 1 size query + read / read (goal: at most 1.1)");
        line("SingleScans", "single scans, type 1 / type 2 (goal: about 1)");
        line("Handles<2>", "type 2, 8 handles on 8 threads / 1 (goal: about 1)");
        line("Handles<1>", "type 1, 8 handles on 8 threads / 1 (goal: about 1)");
        line("FloorHandles<2>", "type 2, the same / raw zstd's 8 threads / 1 (goal: about 1)");
        line("FloorHandles<1>", "type 1, the same / raw LZF's 8 threads / 1 (goal: about 1)");
        line("allocations", "allocations per repeated read (goal: 0)");
        line("OpenHandles", "bytes held per open handle (goal: at most 1 MB)");
        for (const auto& [threads, rate] : failureRates_) {
            std::printf("failing reads, median: %.0f per second on %d thread(s) in all%s\n", rate,
                        threads, threads == kThreads ? " (goal: at least 50000)" : "");
        }
    }

  private:
    struct Worst {
        double value = 0.0;
        std::string name;
    };
    static std::string goalOf(const std::string& function, const std::string& counter) {
        if (counter == "allocations_per_call") {
            return "allocations";
        }
        if (counter == "scaling_over_floor") {
            return "Floor" + function.substr(function.find("Handles<"));
        }
        for (const char* goal : {"WholeFrames<2, Entry::Internal>", "WholeFrames<2, Entry::V2>",
                                 "WholeFrames<1, Entry::Internal>", "WholeFrames<1, Entry::V2>",
                                 "SizeQueryThenRead<2>", "SizeQueryThenRead<1>", "SingleScans",
                                 "Handles<2>", "Handles<1>", "OpenHandles"}) {
            if (function.find(goal) != std::string::npos &&
                (counter == "library_over_floor" || counter == "pair_over_read" ||
                 counter == "type1_over_type2" || counter == "threads_over_one" ||
                 counter == "held_bytes_per_handle")) {
                std::string name = goal;
                const auto thenRead = name.find("ThenRead");
                return thenRead == std::string::npos ? name : name.erase(thenRead, 8);
            }
        }
        return "other";
    }
    static bool worse(const std::string& /*counter*/, double value, double worst) {
        return value > worst;
    }

    std::map<std::string, Worst> worst_;
    std::vector<std::pair<int, double>> failureRates_;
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
