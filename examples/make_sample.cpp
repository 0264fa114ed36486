// Writes a sample frame acquisition (zstd frames) and a sample spectrum acquisition with
// deterministic pseudo-random peaks and real calibrations (a time-of-flight m/z calibration with
// temperature factors, each frame at its own temperatures, and a linear voltage ramp for the
// mobility): make_sample <folder> creates <folder>/frames and <folder>/spectra. The frame
// acquisition is a korix one: frame 1 selects precursors 1 to 6, which are fragmented in frames
// 2 to 5 over their own scan ranges.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <random>

#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/RandomFrames.hpp"

namespace {

constexpr std::int64_t kParentFrame = 1;
constexpr std::int64_t kNumPrecursors = 6;
constexpr std::uint32_t kScansPerPrecursor = 40;

// Fragment peaks of a precursor: five indices of its own with a peak shape across three
// indices, on top of the frame's random peaks in each scan of its range.
void addFragments(qorv::test::TestFrame& frame, std::int64_t precursor, std::uint32_t scanBegin) {
    for (std::uint32_t s = scanBegin; s < scanBegin + kScansPerPrecursor; ++s) {
        qorv::test::ScanPeaks& scan = frame.scans[s];
        for (std::uint32_t f = 0; f < 5; ++f) {
            const std::uint32_t centre =
                60000 + 45000 * f + 1700 * static_cast<std::uint32_t>(precursor);
            const std::uint32_t height = 40 * (6 - f);
            scan.push_back({centre - 1, height / 2});
            scan.push_back({centre, height});
            scan.push_back({centre + 1, height / 2});
        }
        std::sort(scan.begin(), scan.end(),
                  [](const auto& a, const auto& b) { return a.index < b.index; });
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    try {
        const boost::filesystem::path folder(argv[1]);
        std::mt19937 rng(2024);

        qorv::test::FrameAcquisition frames;
        // The instrument warms up over the run; the calibration was made at 25.5 and 30.0 degrees.
        qorv::test::TestMzCalibration& mz = frames.calibrations.mz[0];
        mz.t1 = 25.5;
        mz.t2 = 30.0;
        mz.dC1 = 8.0;
        mz.dC2 = -3.0;
        qorv::test::RandomScanOptions options;
        options.numScans = 400;
        options.maxPeaksPerScan = 60;
        options.maxIndex = 400000;
        options.maxIntensity = 250;
        options.strictlyAscending = false;
        for (std::int64_t id = 1; id <= 10; ++id) {
            qorv::test::TestFrame frame;
            frame.id = id;
            frame.scans = qorv::test::randomScans(rng, options);
            frame.accumulationTime = 100.0 + 5.0 * static_cast<double>(id);
            frame.rampTime = 100.0;
            frame.calibration.t1 = 25.5 + 0.2 * static_cast<double>(id);
            frame.calibration.t2 = 30.0 + 0.05 * static_cast<double>(id);
            frames.frames.push_back(frame);
        }
        for (std::int64_t p = 1; p <= kNumPrecursors; ++p) {
            const auto scanBegin = static_cast<std::uint32_t>(50 * p);
            frames.precursors.push_back({p, kParentFrame, scanBegin + 20.0});
            for (std::int64_t f = 2; f <= 5; ++f) {
                addFragments(frames.frames[static_cast<std::size_t>(f - 1)], p, scanBegin);
                frames.msmsWindows.push_back({p, f, scanBegin, scanBegin + kScansPerPrecursor});
            }
        }
        qorv::test::writeFrameAcquisition(folder / "frames", frames);

        qorv::test::SpectrumAcquisition spectra;
        spectra.calibrations.mz = frames.calibrations.mz;
        for (std::int64_t id = 1; id <= 5; ++id) {
            qorv::test::TestSpectrum spectrum;
            spectrum.id = id;
            spectrum.calibration.t1 = 26.0;
            spectrum.calibration.t2 = 29.5;
            for (int i = 0; i < 40; ++i) {
                spectrum.positions.push_back(1000.0 * i + 0.25 * static_cast<double>(id));
                spectrum.intensities.push_back(static_cast<float>(100 + 10 * i));
                spectrum.widths.push_back(1.5f);
            }
            for (std::uint32_t i = 0; i < 2000; ++i) {
                spectrum.profile.push_back(static_cast<std::uint32_t>(
                    500.0 * std::exp(-std::pow((i - 1000.0) / 60.0, 2))));
            }
            spectra.spectra.push_back(spectrum);
        }
        qorv::test::writeSpectrumAcquisition(folder / "spectra", spectra);
        std::printf("sample acquisitions written to %s\n", folder.string().c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot write the sample: %s\n", e.what());
        return 1;
    }
}
