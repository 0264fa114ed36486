/*
 * Turns a seeded generator and a set of options into peak lists with sorted indices for tests.
 * Every draw comes from the caller's generator, so its state and the options decide the result.
 * The three maxima must be at least 1, or a distribution gets an inverted range.
 */
#include "qorv/test/RandomFrames.hpp"

#include <algorithm>
#include <set>

namespace qorv::test {

std::vector<ScanPeaks> randomScans(std::mt19937& rng, const RandomScanOptions& options) {
    std::uniform_real_distribution<double> share(0.0, 1.0);
    std::uniform_int_distribution<std::uint32_t> peakCount(1, options.maxPeaksPerScan);
    std::uniform_int_distribution<std::uint32_t> index(0, options.maxIndex - 1);
    std::uniform_int_distribution<std::uint32_t> intensity(1, options.maxIntensity);
    std::vector<ScanPeaks> scans(options.numScans);
    for (ScanPeaks& scan : scans) {
        if (share(rng) < options.emptyScanShare) {
            continue;
        }
        // Caps the count so the set loop below can end: with maxIndex 4, a draw of 7 becomes 4,
        // the number of distinct indices.
        const std::uint32_t n = std::min(peakCount(rng), options.maxIndex);
        std::vector<std::uint32_t> indices;
        if (options.strictlyAscending) {
            std::set<std::uint32_t> unique;
            while (unique.size() < n) {
                unique.insert(index(rng));
            }
            indices.assign(unique.begin(), unique.end());
        } else {
            for (std::uint32_t i = 0; i < n; ++i) {
                indices.push_back(index(rng));
            }
            std::sort(indices.begin(), indices.end());
        }
        for (std::uint32_t i : indices) {
            scan.push_back({i, share(rng) < options.zeroIntensityShare ? 0u : intensity(rng)});
        }
    }
    return scans;
}

}  // namespace qorv::test
