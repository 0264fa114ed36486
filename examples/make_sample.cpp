// Writes a sample frame acquisition (zstd frames) and a sample spectrum acquisition with
// deterministic pseudo-random peaks and real calibrations (a time-of-flight m/z calibration with
// temperature factors, each frame at its own temperatures, and a linear voltage ramp for the
// mobility): make_sample <folder> creates <folder>/frames and <folder>/spectra.
#include <cmath>
#include <cstdio>
#include <exception>
#include <random>

#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/RandomFrames.hpp"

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
