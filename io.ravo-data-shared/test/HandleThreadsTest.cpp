/*
 * Checks that calls on library handles stay correct when eight threads make them together and when
 * a handle is closed under its readers. The frame tests write an Acquisition of three frames; two
 * of them first record what a lone reader gets through readAlone, then repeat the same plan of
 * reads from many threads and count differences. Worker threads report through an atomic counter
 * or a slot of their own, and the main thread judges the result after joining them. Failures are
 * part of the contract too: the error text must belong to the calling thread, and a closed handle
 * must stay refused, even after later opens.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "HostLibrary.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/RandomFrames.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

using ravotest::library;

// The tests rely on more than one thread: the close test waits for kThreads / 2 of them, here 4,
// before it closes the handle.
constexpr int kThreads = 8;
constexpr std::uint32_t kScans = 20;
constexpr const char* kInvalidHandle = "Invalid handle: not an open instance.";

struct Read {
    std::int64_t frame;
    std::uint32_t begin, end;
};

// Nine reads, three per frame: all 20 scans, scans 3 to 8 from the middle, and the last scan
// alone. The end is exclusive, so {19, 20} is one scan. The order is fixed, because results are
// matched to the plan by index.
std::vector<Read> readPlan() {
    std::vector<Read> plan;
    for (std::int64_t frame = 1; frame <= 3; ++frame) {
        plan.push_back({frame, 0, kScans});
        plan.push_back({frame, 3, 9});
        plan.push_back({frame, kScans - 1, kScans});
    }
    return plan;
}

// A read with the size protocol; empty with the thread's error text on failure.
std::vector<std::uint32_t> readScans(uint64_t handle, const Read& r, std::string& error) {
    // A null buffer of size 0 asks only for the number of bytes needed. Zero bytes means failure,
    // which is why an empty vector can stand for an error in the callers.
    const uint32_t bytes =
        library().ravo_read_scans_internal(handle, r.frame, r.begin, r.end, nullptr, 0);
    if (bytes == 0) {
        error = library().ravoError();
        return {};
    }
    std::vector<std::uint32_t> values(bytes / 4);
    // The second call must report the same size as the first. If the handle is closed between the
    // two calls, this one fails and the read counts as refused, so callers don't see a zero-filled
    // vector.
    if (library().ravo_read_scans_internal(handle, r.frame, r.begin, r.end, values.data(), bytes) !=
        bytes) {
        error = library().ravoError();
        return {};
    }
    return values;
}

// Three frames of random scans in the zstd layout (one block cache per reader, replaced as the
// threads move between frames).
struct Acquisition {
    // Declared as a member so that the folder exists before the constructor body writes into it
    // and stays with the object while handles are open on it.
    qorv::test::TempFolder temp;

    Acquisition() {
        // The fixed seed gives the same scans on each run, so a failure can be repeated.
        std::mt19937 rng(11);
        qorv::test::FrameAcquisition acq;
        acq.setCompressionType(qorv::io::ravo::CompressionType::FrameZstd);
        qorv::test::RandomScanOptions options;
        options.numScans = kScans;
        for (std::int64_t id = 1; id <= 3; ++id) {
            qorv::test::TestFrame frame;
            frame.id = id;
            frame.scans = qorv::test::randomScans(rng, options);
            acq.frames.push_back(frame);
        }
        qorv::test::writeFrameAcquisition(temp.path(), acq);
    }

    uint64_t open() const {
        const uint64_t handle = library().ravo_open(temp.path().string().c_str(), 0);
        // EXPECT rather than ASSERT, since gtest's fatal assertions can't be used in a function
        // that returns a value. After a failure the caller goes on with handle 0.
        EXPECT_NE(handle, 0u) << library().ravoError();
        return handle;
    }
};

// body(t) on kThreads threads at once (t = 0 .. kThreads - 1); returns when all have ended.
template <class Body>
void onThreads(Body body) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread gets its own copy of body, but a lambda that captures by reference still
        // shares the caller's locals. That holds up because the joins below end before those
        // locals do.
        threads.emplace_back(body, t);
    }
    for (auto& thread : threads) {
        thread.join();
    }
}

// Gives the reference results: element i belongs to readPlan()[i]. It uses a handle of its own,
// closed before returning, so the concurrent part starts on a fresh one. Each result must be
// non-empty, or a failed read could later compare equal to it.
std::vector<std::vector<std::uint32_t>> readAlone(const Acquisition& acquisition) {
    const uint64_t handle = acquisition.open();
    std::vector<std::vector<std::uint32_t>> results;
    std::string error;
    for (const Read& r : readPlan()) {
        results.push_back(readScans(handle, r, error));
        EXPECT_FALSE(results.back().empty()) << error;
    }
    library().ravo_close(handle);
    return results;
}

TEST(HandleThreads, EightThreadsOnOneHandleReadWhatOneThreadReads) {
    library().ravo_set_num_threads(1);
    const Acquisition acquisition;
    const auto expected = readAlone(acquisition);
    const auto plan = readPlan();
    const uint64_t handle = acquisition.open();
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
        std::string error;
        // Each thread walks the plan from its own start, so frames change under the others.
        for (std::size_t step = 0; step < 10 * plan.size(); ++step) {
            // With nine reads, the step of 5 gives the eight threads different starts: 0, 5, 1, 6,
            // 2, 7, 3, 8. Thread 1 thus begins in frame 2 while thread 0 begins in frame 1. Ten
            // passes make 90 reads per thread.
            const std::size_t i = (step + static_cast<std::size_t>(t) * 5) % plan.size();
            // A failed read comes back empty and so differs from the expected values; it's counted
            // like a wrong one.
            if (readScans(handle, plan[i], error) != expected[i]) {
                ++wrong;
            }
        }
    });
    library().ravo_close(handle);
    EXPECT_EQ(wrong.load(), 0);
}

TEST(HandleThreads, CloseRacingReadsTakesEffectAfterThem) {
    library().ravo_set_num_threads(1);
    const Acquisition acquisition;
    const auto expected = readAlone(acquisition);
    const auto plan = readPlan();
    // The close lands at a different point of the reads from round to round, so the race is
    // repeated on a new handle 60 times.
    for (int round = 0; round < 60; ++round) {
        const uint64_t handle = acquisition.open();
        std::atomic<int> started{0};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop goes on changing it; the rest is shared by
            // reference and outlives the threads, which are joined within the round.
            threads.emplace_back([&, t] {
                std::string error;
                bool counted = false;
                // The loop has no bound: a thread leaves only when a read is refused, so the round
                // ends only if closing the handle makes later reads fail.
                for (std::size_t step = 0;; ++step) {
                    const std::size_t i = (step + static_cast<std::size_t>(t)) % plan.size();
                    const auto values = readScans(handle, plan[i], error);
                    // Counted after the first read whatever its outcome, and before the return
                    // below. Otherwise reads that fail from the start would leave the main thread
                    // waiting for ever.
                    if (!counted) {
                        counted = true;
                        ++started;
                    }
                    if (values.empty()) {
                        // Once closed, refused with the text of a closed handle, never garbage.
                        if (error != kInvalidHandle) {
                            ++wrong;
                        }
                        return;
                    }
                    if (values != expected[i]) {
                        ++wrong;
                    }
                }
            });
        }
        // Waits until four threads have finished a read, so the close meets readers at work; the
        // other threads may find the handle already closed at their first read.
        while (started.load() < kThreads / 2) {
            std::this_thread::yield();
        }
        library().ravo_close(handle);
        for (auto& thread : threads) {
            thread.join();
        }
        // Asserted only after the joins: a fatal failure returns from the test, and destroying a
        // thread that is still joinable would terminate the program.
        ASSERT_EQ(wrong.load(), 0) << "round " << round;
    }
}

TEST(HandleThreads, SpectrumCallsOnOneHandleFromEightThreads) {
    qorv::test::TempFolder temp;
    qorv::test::SpectrumAcquisition acq;
    for (int id = 1; id <= 4; ++id) {
        qorv::test::TestSpectrum spectrum;
        spectrum.id = id;
        // The values compared below grow with the id, so data from another spectrum shows up: the
        // third position is 9 for id 1 and 36 for id 4. All are exactly representable, which makes
        // comparison with != sound.
        spectrum.positions = {1.5 * id, 2.5 * id, 9.0 * id};
        spectrum.intensities = {2.0f, 3.0f * static_cast<float>(id), 4.0f};
        spectrum.widths = {0.5f, 0.25f, 0.125f};
        spectrum.profile = {std::uint32_t(id), 2, 3, 4};
        acq.spectra.push_back(spectrum);
    }
    qorv::test::writeSpectrumAcquisition(temp.path(), acq);
    const uint64_t handle = library().ovs_open(temp.path().string().c_str(), 0);
    ASSERT_NE(handle, 0u) << library().ovsError();
    std::atomic<int> wrong{0};
    onThreads([&](int t) {
        for (int step = 0; step < 200; ++step) {
            const int id = 1 + (step + t) % 4;
            const auto& spectrum = acq.spectra[static_cast<std::size_t>(id - 1)];
            double positions[3];
            float intensities[3];
            float widths[3];
            std::uint32_t profile[4];
            // The order of the conditions matters: the arrays start uninitialized, and an element
            // is looked at only after the call that fills it has returned the full count.
            if (library().ovs_read_line_spectrum_with_width(handle, id, positions, intensities,
                                                            widths, 3) != 3 ||
                positions[2] != spectrum.positions[2] ||
                intensities[1] != spectrum.intensities[1] ||
                library().ovs_read_profile_spectrum(handle, id, profile, 4) != 4 ||
                profile[0] != spectrum.profile[0]) {
                ++wrong;
            }
        }
    });
    library().ovs_close(handle);
    EXPECT_EQ(wrong.load(), 0);
}

TEST(HandleThreads, EightThreadsFailingAtOnceEachKeepTheirOwnText) {
    library().ravo_set_num_threads(1);
    const Acquisition acquisition;
    const std::string missing = (acquisition.temp.path() / "missing").string();
    // Sized before the threads start. Each thread touches only the element with its own index, so
    // no lock is needed.
    std::vector<std::vector<std::string>> texts(kThreads);
    onThreads([&](int t) {
        const uint64_t handle = acquisition.open();
        // A frame number per thread makes the text differ: thread 3 must see FrameId=103, and
        // another thread's number would reveal a shared error buffer.
        const std::int64_t frame = 100 + t;
        uint32_t buffer[64];
        // Traced and located errors of the reader, the boundary's own and open's; the texts of
        // the last round are kept.
        for (int i = 0; i < 100; ++i) {
            std::vector<std::string>& mine = texts[static_cast<std::size_t>(t)];
            mine.clear();
            // The call under test is evaluated as the argument, so the text is fetched right after
            // it on the same thread, before the next failing call replaces it. A call that wrongly
            // succeeds leaves "succeeded" and spoils the comparison.
            const auto failed = [&](bool zero) {
                mine.push_back(zero ? library().ravoError() : "succeeded");
            };
            // Valid scans are 0 to 19, so the range from 20 to 21 starts just past the end.
            failed(library().ravo_read_scans_internal(handle, 1, kScans, kScans + 1, buffer,
                                                      sizeof buffer) == 0);
            failed(library().ravo_read_scans_internal(handle, frame, 0, 1, buffer, sizeof buffer) ==
                   0);
            failed(library().ravo_open(missing.c_str(), 0) == 0);
            failed(library().ravo_open("\xC3\x28", 0) == 0);
        }
        library().ravo_close(handle);
    });
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(texts[static_cast<std::size_t>(t)],
                  (std::vector<std::string>{"Scan number [20] out of range.",
                                            "CorruptFrameDataError for FrameId=" +
                                                std::to_string(100 + t) + ": Frame doesn't exist",
                                            "Specified analysis directory does not exist.",
                                            "Invalid UTF-8 code unit at index 0: 0xc3"}));
    }
}

TEST(HandleThreads, HandleValuesAreNeverReused) {
    const Acquisition acquisition;
    std::set<uint64_t> seen;
    for (int i = 0; i < 5; ++i) {
        const uint64_t handle = acquisition.open();
        // insert reports false in second when the value is already in the set, that is, when an
        // earlier handle value came back.
        EXPECT_TRUE(seen.insert(handle).second) << handle;
        library().ravo_close(handle);
    }
    // Opened after the five closes and kept open while the old values are tried. If an old value
    // led to this instance, its read would succeed instead of being refused.
    const uint64_t live = acquisition.open();
    uint32_t buffer[64];
    for (const uint64_t stale : seen) {
        EXPECT_EQ(library().ravo_read_scans_internal(stale, 1, 0, 1, buffer, sizeof buffer), 0u);
        EXPECT_EQ(library().ravoError(), kInvalidHandle);
    }
    // The refused calls must not have harmed the instance that is still open.
    EXPECT_NE(library().ravo_read_scans_internal(live, 1, 0, 1, buffer, sizeof buffer), 0u);
    library().ravo_close(live);
}

}  // namespace
