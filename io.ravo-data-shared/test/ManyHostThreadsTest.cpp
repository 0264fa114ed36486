// Hosts calling from many threads at once, each opening, reading and closing handles of its own
// on the same folders (both frame layouts and spectra), with the library's thread count at 1 so
// that all concurrency comes from the host threads: the results equal those of one thread. Run
// under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "HostLibrary.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/RandomFrames.hpp"
#include "qorv/test/TempFolder.hpp"

namespace {

using ravotest::library;
namespace fs = boost::filesystem;

constexpr int kThreads = 8;
constexpr int kRounds = 4;
constexpr std::int64_t kFrames = 4;
constexpr std::uint32_t kScans = 24;
constexpr std::int64_t kSpectra = 3;

using qorv::io::ravo::CompressionType;

// The seed depends on the compression type alone, so a folder's scans come out the same on each
// run, and the two layouts start from different seeds.
void writeFrames(const fs::path& folder, CompressionType type) {
    std::mt19937 rng(40 + static_cast<std::uint32_t>(type));
    qorv::test::FrameAcquisition acq;
    acq.setCompressionType(type);
    qorv::test::RandomScanOptions options;
    options.numScans = kScans;
    // Set for ScanLzf alone; the other layout's scans need not be strictly ascending.
    options.strictlyAscending = type == CompressionType::ScanLzf;
    for (std::int64_t id = 1; id <= kFrames; ++id) {
        qorv::test::TestFrame frame;
        frame.id = id;
        frame.scans = qorv::test::randomScans(rng, options);
        // 20, 40, 60 and 80 for the four frames, so that no two of them share an accumulation
        // time.
        frame.accumulationTime = 20.0 * static_cast<double>(id);
        acq.frames.push_back(frame);
    }
    qorv::test::writeFrameAcquisition(folder, acq);
}

// Spectrum id gets 5 * id peaks and 30 * id profile points: 5 and 30 for the first, 15 and 90 for
// the third. None is empty, which matters because readSpectra counts an empty answer as a failure.
void writeSpectra(const fs::path& folder) {
    qorv::test::SpectrumAcquisition acq;
    for (std::int64_t id = 1; id <= kSpectra; ++id) {
        qorv::test::TestSpectrum spectrum;
        spectrum.id = id;
        for (int i = 0; i < 5 * id; ++i) {
            spectrum.positions.push_back(10.0 * i + static_cast<double>(id));
            spectrum.intensities.push_back(static_cast<float>(i + id));
            spectrum.widths.push_back(0.25f * static_cast<float>(i));
        }
        spectrum.profile.assign(static_cast<std::size_t>(30 * id), static_cast<std::uint32_t>(id));
        acq.spectra.push_back(spectrum);
    }
    qorv::test::writeSpectrumAcquisition(folder, acq);
}

// Everything a host reads of the three acquisitions, as one sequence of values.
using Readings = std::vector<std::uint64_t>;

// Each byte becomes one element of its own, so a double adds eight of them and two readings are
// equal only when they agree bit for bit. An empty buffer adds nothing.
void append(Readings& out, const void* data, std::size_t bytes) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), p, p + bytes);
}

// Opens a handle of its own and closes it before returning. A read that fails only clears ok and
// does not leave the loop, so that ravo_close is reached once the open has succeeded.
bool readFrames(const fs::path& folder, std::int64_t firstFrame, Readings& out) {
    const uint64_t handle = library().ravo_open(folder.string().c_str(), 0);
    if (handle == 0) {
        return false;
    }
    bool ok = true;
    // Each thread starts at another frame, so that the handles' caches differ.
    for (std::int64_t i = 0; i < kFrames; ++i) {
        // Wraps round within the ids 1 to 4: with firstFrame 2 the order is 3, 4, 1, 2.
        const std::int64_t frame = 1 + (firstFrame + i) % kFrames;
        for (const auto read : {library().ravo_read_scans_v2, library().ravo_read_scans_internal}) {
            // With no buffer the call gives the number of bytes needed; the second call, with a
            // buffer of exactly that size, must return the same number.
            const uint32_t bytes = read(handle, frame, 0, kScans, nullptr, 0);
            std::vector<std::uint8_t> buffer(bytes);
            // Once ok is false the second call is skipped and the zero-filled buffer is appended,
            // so the readings count only when ok is true.
            ok = ok && bytes != 0 && read(handle, frame, 0, kScans, buffer.data(), bytes) == bytes;
            out.push_back(static_cast<std::uint64_t>(frame));
            append(out, buffer.data(), buffer.size());
        }
    }
    library().ravo_close(handle);
    return ok;
}

bool readSpectra(const fs::path& folder, Readings& out) {
    const uint64_t handle = library().ovs_open(folder.string().c_str(), 0);
    if (handle == 0) {
        return false;
    }
    bool ok = true;
    for (std::int64_t id = 1; id <= kSpectra; ++id) {
        // The count comes from the function without widths and the data from the one with them, so
        // the two must agree on the number of peaks.
        const uint32_t peaks = library().ovs_read_line_spectrum(handle, id, nullptr, nullptr, 0);
        std::vector<double> positions(peaks);
        std::vector<float> intensities(peaks);
        std::vector<float> widths(peaks);
        ok = ok && peaks != 0 &&
             library().ovs_read_line_spectrum_with_width(
                 handle, id, positions.data(), intensities.data(), widths.data(), peaks) == peaks;
        // Counted in points, not in bytes as for the frames.
        const uint32_t points = library().ovs_read_profile_spectrum(handle, id, nullptr, 0);
        std::vector<std::uint32_t> profile(points);
        ok = ok && points != 0 &&
             library().ovs_read_profile_spectrum(handle, id, profile.data(), points) == points;
        append(out, positions.data(), positions.size() * sizeof(double));
        append(out, intensities.data(), intensities.size() * sizeof(float));
        append(out, widths.data(), widths.size() * sizeof(float));
        append(out, profile.data(), profile.size() * sizeof(std::uint32_t));
    }
    library().ovs_close(handle);
    return ok;
}

struct Acquisitions {
    // Must stay the first member: members are initialised in the order of their declaration, and
    // the three paths are built from it.
    qorv::test::TempFolder temp;
    fs::path type1 = temp.path() / "type1";
    fs::path type2 = temp.path() / "type2";
    fs::path spectra = temp.path() / "spectra";
    Acquisitions() {
        writeFrames(type1, CompressionType::ScanLzf);
        writeFrames(type2, CompressionType::FrameZstd);
        writeSpectra(spectra);
        library().ravo_set_num_threads(1);
    }
    // Runs also when an ASSERT leaves the test early, so the single-thread setting does not carry
    // over to later tests.
    ~Acquisitions() { library().ravo_set_num_threads(0); }
};

// The three acquisitions, through handles opened for this call; frames from firstFrame on.
Readings readAll(const Acquisitions& acq, std::int64_t firstFrame, bool& ok) {
    Readings out;
    // The order is fixed, since readings are compared as a whole. The chain stops at the first
    // failure and then leaves out incomplete.
    ok = readFrames(acq.type1, firstFrame, out) && readFrames(acq.type2, firstFrame, out) &&
         readSpectra(acq.spectra, out);
    return out;
}

TEST(ManyHostThreads, OwnHandlesOfTheSameFoldersGiveTheResultsOfOneThread) {
    const Acquisitions acq;
    std::vector<Readings> reference(kFrames);
    // The starting frame changes the order of the values, so each start needs a reference of its
    // own. They are read here before another thread exists.
    for (std::int64_t first = 0; first < kFrames; ++first) {
        bool ok = false;
        reference[static_cast<std::size_t>(first)] = readAll(acq, first, ok);
        ASSERT_TRUE(ok) << library().ravoError() << " / " << library().ovsError();
    }
    std::atomic<int> failures{0};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Thread 3 in round 2 starts at (3 + 2) % 4 = 1. Threads t and t + 4 have the same
                // start in a round, so equal reads can overlap as well as different ones.
                const std::int64_t first = (t + round) % kFrames;
                bool ok = false;
                const Readings readings = readAll(acq, first, ok);
                failures += ok ? 0 : 1;
                mismatches += readings == reference[static_cast<std::size_t>(first)] ? 0 : 1;
            }
        });
    }
    // The counters are final only after the joins, and acq must not go away while a thread still
    // reads its folders.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
