#pragma once

// Frame acquisitions written for the spectrum reader tests, the readers over them with a
// time-of-flight calibration of the test's choosing, and an independent sum of the expected
// profiles.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorFactory.hpp"
#include "qorv/io/algorithms/SpectrumCallbacks.hpp"
#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/test/AcquisitionWriter.hpp"
#include "qorv/test/TempFolder.hpp"

namespace qorv::io::algorithms::testing {

// Flight times of 20 to 130 microseconds for 100 to 4000 Da, an index step of 100 ps.
inline qorv::calibration::ICalibrationTransformatorPtr makeTof(double timeBase = 100.0,
                                                               double c0 = 1.5e4) {
    return qorv::calibration::Transformation::CalibrationTransformatorFactory()
        .createTransformatorTof(2.0e4, timeBase, c0, 0.25, 1e-3);
}

struct Delivery {
    std::int64_t id = 0;
    std::vector<double> mz;
    std::vector<float> heights;
    std::vector<float> sums;
    std::vector<std::int32_t> profile;
};

// Records every delivery of either kind, in order.
struct Deliveries {
    std::vector<Delivery> all;

    CentroidedSpectrumCallback centroided() {
        return [this](std::int64_t id, std::vector<double>&& mz, std::vector<float>&& heights,
                      std::vector<float>&& sums) {
            all.push_back({id, std::move(mz), std::move(heights), std::move(sums), {}});
        };
    }
    ProfileSpectrumCallback profile() {
        return [this](std::int64_t id, std::vector<std::int32_t>&& values) {
            all.push_back({id, {}, {}, {}, std::move(values)});
        };
    }
    std::vector<std::int64_t> ids() const {
        std::vector<std::int64_t> result;
        for (const Delivery& d : all) {
            result.push_back(d.id);
        }
        return result;
    }
};

// A frame whose scan s holds the peaks (base + 10 s + k, (s + 1) * 100 + k) for k < 3, so that
// every scan and frame adds something of its own.
inline qorv::test::TestFrame patternFrame(std::int64_t id, std::uint32_t numScans,
                                          std::uint32_t base) {
    qorv::test::TestFrame frame;
    frame.id = id;
    for (std::uint32_t s = 0; s < numScans; ++s) {
        qorv::test::ScanPeaks peaks;
        for (std::uint32_t k = 0; k < 3; ++k) {
            peaks.push_back({base + 10 * s + k, (s + 1) * 100 + k});
        }
        frame.scans.push_back(peaks);
    }
    return frame;
}

// The sum of scans [begin, end) of the given frames, by index, with the zero intensities left
// out, in a profile of max(largest index + 100) values.
inline std::vector<std::int32_t> expectedProfile(
    const std::vector<const qorv::test::TestFrame*>& frames, std::uint32_t begin,
    std::uint32_t end) {
    std::map<std::uint32_t, std::int64_t> sums;
    std::uint32_t largest = 0;
    for (const auto* frame : frames) {
        for (std::uint32_t s = begin; s < end; ++s) {
            for (const auto& peak : frame->scans[s]) {
                if (peak.intensity != 0) {
                    sums[peak.index] += peak.intensity;
                    largest = std::max(largest, peak.index);
                }
            }
        }
    }
    std::vector<std::int32_t> profile(largest + 100, 0);
    for (const auto& [index, sum] : sums) {
        profile[index] = static_cast<std::int32_t>(sum);
    }
    return profile;
}

// One acquisition per test in its own folder, opened after the test has described it.
class SpectraReaderTest : public ::testing::Test {
  protected:
    qorv::io::ravo::OvdReader& open() {
        qorv::test::writeFrameAcquisition(folder_.path(), acquisition);
        reader_ = std::make_unique<qorv::io::ravo::OvdReader>(folder_.path(), false);
        return *reader_;
    }
    // The calibration lookup: `calibration` for every frame, counting the requests.
    MzTrafoLookup lookup() {
        return [this](std::int64_t frame) {
            requestedFrames.push_back(frame);
            return calibration;
        };
    }
    const qorv::test::TestFrame& frame(std::int64_t id) const {
        return *std::find_if(acquisition.frames.begin(), acquisition.frames.end(),
                             [id](const auto& f) { return f.id == id; });
    }

    qorv::test::FrameAcquisition acquisition;
    qorv::calibration::ICalibrationTransformatorPtr calibration = makeTof();
    std::vector<std::int64_t> requestedFrames;

  private:
    qorv::test::TempFolder folder_;
    std::unique_ptr<qorv::io::ravo::OvdReader> reader_;
};

}  // namespace qorv::io::algorithms::testing
