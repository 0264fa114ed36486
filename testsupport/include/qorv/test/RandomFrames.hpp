#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "qorv/test/AcquisitionWriter.hpp"

namespace qorv::test {

struct RandomScanOptions {
    std::uint32_t numScans = 20;
    std::uint32_t maxPeaksPerScan = 40;
    std::uint32_t maxIndex = 1000;  // indices below this
    std::uint32_t maxIntensity = 5000;
    bool strictlyAscending = true;  // type 1; type 2 frames may repeat indices
    double emptyScanShare = 0.2;
    double zeroIntensityShare = 0.1;
};

// Scans with random peaks: empty scans, zero intensities and (when not strictly ascending)
// repeated indices appear with the given shares.
std::vector<ScanPeaks> randomScans(std::mt19937& rng, const RandomScanOptions& options);

}  // namespace qorv::test
