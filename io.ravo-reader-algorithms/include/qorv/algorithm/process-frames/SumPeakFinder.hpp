#pragma once

// Peak finding in a summed time-of-flight profile with a smoothing window whose width follows
// the width table (variableWidth): one pass of cumulative sums, then the smoothed slope D and
// the window sums W by two or three lookups each, then one pass that turns every change of D
// from positive to negative into a peak.

#include <cstdint>
#include <vector>

#include "qorv/algorithm/process-frames/SparseProfile.hpp"
#include "qorv/algorithm/process-frames/algorithm/VariableWidth.hpp"

namespace qorv::algorithm {

// Where found peaks go: a peak is appended to all three vectors when its height is greater
// than the threshold.
struct PeakSink {
    std::vector<double>* positions;
    std::vector<float>* heights;
    std::vector<float>* sums;
    float threshold;

    void offer(double position, float height, float sum) const {
        if (height > threshold) {
            positions->push_back(position);
            heights->push_back(height);
            sums->push_back(sum);
        }
    }
};

using WidthTable = variableWidth<std::uint64_t>;

// Finds the peaks of `profile`, whose element 0 is at index `offset`: positions are fractional
// indices (offset included), heights the largest profile value at the peak, sums the window sum
// W there. Extends the width table when it does not cover the profile (its errors pass out).
// Uses scratch vectors of the calling thread, so repeated calls on one thread allocate nothing
// once the scratch has grown to the longest profile; finders on different threads share
// nothing but their width tables, which must not be shared.
void findSumPeaks(WidthTable& widths, const std::vector<int>& profile, std::uint64_t offset,
                  const PeakSink& sink);

// As findSumPeaks on the dense profile of `profile.size()` values, for the sums of a sparse
// profile (which it sorts and sums first): the same peaks, heights and sums, bit for bit. Its
// cost follows the number of entries, not the profile's length.
void findSumPeaks(WidthTable& widths, SparseProfile& profile, std::uint64_t offset,
                  const PeakSink& sink);

// Cumulative sums S (64-bit totals, so long profiles of large intensities stay exact), smoothed
// slope D[i] = mean(y[i+1..i+h]) - mean(y[i-h+1..i]) and window sums W[i] = y[i-m+2] + ... +
// y[i+m-1] with h = width / 2 + 1 and m = max(h, 3) of the width that applies at i. D and W are
// 0 where the window does not fit. std::invalid_argument "there are less y values than
// specified" when n > y.size().
void partial_sum_calculations(const std::vector<int>& y, std::uint64_t n, std::uint64_t offset,
                              const WidthTable& widths, std::vector<double>& S,
                              std::vector<double>& D, std::vector<double>& W);

// Turns each positive-to-negative change of D in y[0..n) into a peak offered to the sink. The
// first and last `margin` values of y are zero padding: positions are given without it.
void locateSumPeaks(const std::vector<int>& y, std::uint64_t n, const std::vector<double>& D,
                    const std::vector<double>& W, const WidthTable& widths, std::uint64_t margin,
                    std::uint64_t offset, const PeakSink& sink);

}  // namespace qorv::algorithm
