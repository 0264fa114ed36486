#include "qorv/algorithm/process-frames/SumPeakFinder.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "qorv/diag/Raise.hpp"

namespace qorv::algorithm {

namespace {

// Extra indices the width table is built for beyond a profile, so that slightly longer profiles
// of the same record reuse it.
constexpr std::uint64_t kCoverageReserve = 5000;

// An index range [lo, hi] in which D and W are computed with half-width h and window m; both are
// 0 outside every range.
struct SlopeRange {
    std::uint64_t lo;
    std::uint64_t hi;
    std::uint64_t h;
    std::uint64_t m;
};

// The calling thread's scratch, created on its first spectrum and released when it ends. The
// vectors only grow; contents beyond the current length are left over and never read.
struct Scratch {
    std::vector<double> S;
    std::vector<double> D;
    std::vector<double> W;
    std::vector<int> padded;
    std::vector<SlopeRange> ranges;
};

Scratch& threadScratch() {
    thread_local Scratch scratch;
    return scratch;
}

void growTo(std::vector<double>& v, std::uint64_t n) {
    if (v.size() < n) {
        v.resize(n, 0.0);
    }
}

// The ranges of the table's entries over n values whose element 0 is at index `offset`, in
// ascending order (empty when no entry's window fits).
void slopeRanges(std::uint64_t n, std::uint64_t offset, const WidthTable& widths,
                 std::vector<SlopeRange>& ranges) {
    ranges.clear();
    const auto& starts = widths.starts();
    const auto& ends = widths.ends();
    const auto& ws = widths.widths();
    for (std::size_t e = 0; e < ws.size(); ++e) {
        const std::uint64_t h = (ws[e] >> 1) + 1;
        if (n < 2 * h + 1) {
            ranges.clear();
            return;
        }
        if (ends[e] < offset) {
            continue;  // the entry lies wholly before the profile
        }
        std::uint64_t lo = starts[e] < offset ? 0 : starts[e] - offset;
        std::uint64_t hi = ends[e] - offset;
        if (hi >= n) {
            hi = n - 1;
        }
        lo = std::max({lo, h, std::uint64_t{2}});
        if (h + 1 + hi >= n) {
            hi = n - h - 2;
        }
        if (lo > hi) {
            return;
        }
        ranges.push_back({lo, hi, h, std::max<std::uint64_t>(h, 3)});
    }
}

// Start of the first table entry of width 3 or more; 0 when there is none.
std::uint64_t firstWideStart(const WidthTable& widths) {
    for (std::size_t e = 0; e < widths.widths().size(); ++e) {
        if (widths.widths()[e] >= 3) {
            return widths.starts()[e];
        }
    }
    return 0;
}

// The marker state of locateSumPeaks: fed the slope D[i] in ascending i (zero slopes may be
// left out, they change nothing), it offers a peak at each positive-to-negative change. `window`
// gives W at a position of y.
template <class WindowSum>
class PeakLocator {
  public:
    PeakLocator(const std::vector<int>& y, std::uint64_t n, const WidthTable& widths,
                std::uint64_t margin, std::uint64_t offset, const PeakSink& sink, WindowSum window)
        : y_(y),
          n_(n),
          p_(margin),
          offset_(offset),
          firstWide_(firstWideStart(widths)),
          profileLength_(n - 2 * margin),
          sink_(sink),
          window_(window) {}

    void step(std::uint64_t i, double d) {
        const auto signedI = static_cast<std::int64_t>(i);
        const auto base = static_cast<std::int64_t>(offset_);
        if (d < 0.0) {
            N_ = d;
            neg_ = base - 1 + signedI;
        } else if (d > 0.0) {
            P_ = d;
            pos_ = base + signedI;
        }
        if (pos_ == kUnset || neg_ == kUnset || pos_ > neg_) {
            return;
        }
        double x;
        if (neg_ == pos_) {
            x = static_cast<double>(pos_) + 0.5 + P_ / (P_ - N_);
        } else if (neg_ == pos_ + 1) {
            x = static_cast<double>(pos_) + 0.5 + 2.0 * P_ / (P_ - N_);
        } else {
            x = static_cast<double>(pos_) + 1.0 + static_cast<double>(neg_ - pos_) * 0.5;
        }
        pos_ = kUnset;
        neg_ = kUnset;
        offer(i, x);
    }

  private:
    void offer(std::uint64_t i, double x) const {
        const double position = x - static_cast<double>(p_);
        const double fromStart = position - static_cast<double>(offset_);
        // Truncation toward zero keeps (-1, 0) at element 0; anything else outside the profile
        // would be an undefined conversion or a read beyond it.
        if (!(fromStart > -1.0) || fromStart >= static_cast<double>(profileLength_)) {
            return;
        }
        const auto k = static_cast<std::uint64_t>(fromStart);
        const std::uint64_t at = k + p_;
        int height = y_[at];
        double sum = window_(at);
        if (i >= firstWide_ && k > 0) {
            height = std::max(height, y_[at - 1]);
            sum = std::max(sum, window_(at - 1));
        }
        if (at + 1 < n_) {
            height = std::max(height, y_[at + 1]);
            sum = std::max(sum, window_(at + 1));
        }
        sink_.offer(position, static_cast<float>(height), static_cast<float>(sum));
    }

    static constexpr std::int64_t kUnset = -1;
    const std::vector<int>& y_;
    std::uint64_t n_;
    std::uint64_t p_;
    std::uint64_t offset_;
    std::uint64_t firstWide_;
    std::uint64_t profileLength_;  // candidates outside it are skipped
    const PeakSink& sink_;
    WindowSum window_;
    std::int64_t pos_ = kUnset;
    std::int64_t neg_ = kUnset;
    double P_ = 0.0;
    double N_ = 0.0;
};

template <class WindowSum>
PeakLocator<WindowSum> makeLocator(const std::vector<int>& y, std::uint64_t n,
                                   const WidthTable& widths, std::uint64_t margin,
                                   std::uint64_t offset, const PeakSink& sink, WindowSum window) {
    return PeakLocator<WindowSum>(y, n, widths, margin, offset, sink, window);
}

std::int64_t windowTotal(const std::vector<int>& y, std::uint64_t first, std::uint64_t last) {
    std::int64_t total = 0;
    for (std::uint64_t j = first; j <= last; ++j) {
        total += y[j];
    }
    return total;
}

// The window sums of one range at i from the values themselves: the same exact integer
// difference that the cumulative sums give.
double sparseWindow(const std::vector<int>& y, const SlopeRange& r, std::uint64_t i) {
    return static_cast<double>(windowTotal(y, i + 2 - r.m, i + r.m - 1));
}

// The range holding i, or null.
const SlopeRange* rangeOf(const std::vector<SlopeRange>& ranges, std::uint64_t i) {
    const auto after =
        std::upper_bound(ranges.begin(), ranges.end(), i,
                         [](std::uint64_t v, const SlopeRange& r) { return v < r.lo; });
    if (after == ranges.begin()) {
        return nullptr;
    }
    const SlopeRange& r = *(after - 1);
    return i <= r.hi ? &r : nullptr;
}

// The first index from j on whose value is not zero, n when there is none. Zero blocks are
// skipped sixteen values at a time, unmarked blocks without a look when `touched` is given.
std::uint64_t nextNonZero(const std::vector<int>& y, std::uint64_t j, std::uint64_t n,
                          const TouchedBlocks* touched) {
    if (touched != nullptr) {
        constexpr std::uint64_t kBlock = TouchedBlocks::kBlockSize;
        for (j = touched->nextMarked(j, n); j < n; j = touched->nextMarked(j, n)) {
            const std::uint64_t blockEnd = std::min(n, j - j % kBlock + kBlock);
            for (; j < blockEnd; ++j) {
                if (y[j] != 0) {
                    return j;
                }
            }
        }
        return n;
    }
    constexpr std::uint64_t kBlock = 16;
    for (; j + kBlock <= n; j += kBlock) {
        int any = 0;
        for (std::uint64_t k = 0; k < kBlock; ++k) {
            any |= y[j + k];
        }
        if (any != 0) {
            break;
        }
    }
    for (; j < n && y[j] == 0; ++j) {
    }
    return j;
}

// findSumPeaks on a profile long enough to need no margins, visiting only the indices whose
// slope window holds a non-zero value: summed MS/MS profiles are mostly zeros, and a zero slope
// changes no marker. Each run of such indices gets running totals of its own, whose differences
// are exactly those of the cumulative sums, so the result is exactly that of
// partial_sum_calculations and locateSumPeaks.
void findSparseSumPeaks(const std::vector<int>& y, std::uint64_t n, std::uint64_t offset,
                        const WidthTable& widths, Scratch& scratch, const PeakSink& sink,
                        const TouchedBlocks* touched) {
    std::vector<SlopeRange>& ranges = scratch.ranges;
    slopeRanges(n, offset, widths, ranges);
    if (ranges.empty()) {
        return;
    }
    std::uint64_t hMax = 0;
    for (const SlopeRange& r : ranges) {
        hMax = std::max(hMax, r.h);
    }
    auto locator = makeLocator(y, n, widths, 0, offset, sink, [&](std::uint64_t at) {
        const SlopeRange* r = rangeOf(ranges, at);
        return r == nullptr ? 0.0 : sparseWindow(y, *r, at);
    });
    std::vector<double>& totals = scratch.S;
    std::size_t current = 0;
    // Visits the indices [first, last]: D[i] needs y[i - h + 1 .. i + h], and totals[k] is the
    // sum of y from `base` up to base + k.
    const auto visitRun = [&](std::uint64_t first, std::uint64_t last) {
        const std::uint64_t base = first;  // every range starts at h or later, so first >= h
        const std::uint64_t end = std::min(n - 1, last + hMax);
        growTo(totals, end - base + 2);
        std::int64_t total = 0;
        totals[0] = 0.0;  // the sum up to base - 1, relative
        for (std::uint64_t k = base; k <= end; ++k) {
            total += y[k];
            totals[k - base + 1] = static_cast<double>(total);
        }
        // The sum of y[a .. b] for base <= a and b <= end.
        const auto sumOf = [&](std::uint64_t a, std::uint64_t b) {
            return static_cast<std::int64_t>(totals[b - base + 1]) -
                   static_cast<std::int64_t>(totals[a - base]);
        };
        for (std::uint64_t i = first; i <= last; ++i) {
            while (current < ranges.size() && ranges[current].hi < i) {
                ++current;
            }
            if (current == ranges.size()) {
                return;
            }
            const SlopeRange& r = ranges[current];
            if (i < r.lo) {
                continue;
            }
            // y before base is zero: its next non-zero value is beyond the reach of base.
            const std::int64_t upTo = sumOf(std::max(i + 1 - r.h, base), i);
            const std::int64_t after = sumOf(i + 1, i + r.h);
            locator.step(i, static_cast<double>(after - upTo) / static_cast<double>(r.h));
        }
    };
    // Runs of indices within reach of a non-zero value, merged where they touch.
    bool open = false;
    std::uint64_t runFirst = 0;
    std::uint64_t runLast = 0;
    for (std::uint64_t j = nextNonZero(y, 0, n, touched); j < n;
         j = nextNonZero(y, j + 1, n, touched)) {
        const std::uint64_t first = j < hMax ? 0 : j - hMax;
        const std::uint64_t last = std::min(n - 1, j + hMax - 1);
        if (open && first <= runLast + 1) {
            runLast = std::max(runLast, last);
            continue;
        }
        if (open) {
            visitRun(runFirst, runLast);
        }
        open = true;
        runFirst = first;
        runLast = last;
    }
    if (open) {
        visitRun(runFirst, runLast);
    }
}

}  // namespace

void partial_sum_calculations(const std::vector<int>& y, std::uint64_t n, std::uint64_t offset,
                              const WidthTable& widths, std::vector<double>& S,
                              std::vector<double>& D, std::vector<double>& W) {
    if (y.empty()) {
        return;
    }
    if (n > y.size()) {
        QORV_RAISE_TRACED(std::invalid_argument("there are less y values than specified"));
    }
    growTo(S, n);
    growTo(D, n);
    growTo(W, n);

    std::int64_t total = 0;
    for (std::uint64_t k = 0; k < n; ++k) {
        total += y[k];
        S[k] = static_cast<double>(total);
    }
    // Zero everywhere first: indices no range computes read as 0, never as left-overs.
    std::fill(D.begin(), D.begin() + static_cast<std::ptrdiff_t>(n), 0.0);
    std::fill(W.begin(), W.begin() + static_cast<std::ptrdiff_t>(n), 0.0);
    std::vector<SlopeRange>& ranges = threadScratch().ranges;
    slopeRanges(n, offset, widths, ranges);
    for (const SlopeRange& r : ranges) {
        const double hd = static_cast<double>(r.h);
        for (std::uint64_t i = r.lo; i <= r.hi; ++i) {
            D[i] = (S[i - r.h] + S[i + r.h] - 2.0 * S[i]) / hd;
            W[i] = S[i + r.m - 1] - S[i - r.m + 1];
        }
    }
}

void locateSumPeaks(const std::vector<int>& y, std::uint64_t n, const std::vector<double>& D,
                    const std::vector<double>& W, const WidthTable& widths, std::uint64_t margin,
                    std::uint64_t offset, const PeakSink& sink) {
    const std::uint64_t p = margin;
    if (y.empty() || n < 2 * p) {
        return;
    }
    if (n == 2 * p + 1) {
        const auto value = static_cast<float>(y[p]);
        sink.offer(static_cast<double>(offset), value, value);
        return;
    }
    auto locator =
        makeLocator(y, n, widths, p, offset, sink, [&W](std::uint64_t at) { return W[at]; });
    for (std::uint64_t i = 0; i + p < n; ++i) {
        locator.step(i, D[i]);
    }
}

void findSumPeaks(WidthTable& widths, const std::vector<int>& profile, std::uint64_t offset,
                  const PeakSink& sink, const TouchedBlocks* touched) {
    const std::uint64_t n = profile.size();
    if (n == 0) {
        return;
    }
    if (offset + n > widths.coverage()) {
        widths.setWidths(offset + n + kCoverageReserve);
    }
    Scratch& scratch = threadScratch();
    if (widths.widths().empty()) {
        return;  // an empty table covers nothing; setWidths has refused to build it
    }
    const std::uint64_t M = widths.widths().back() + 1;
    if (n >= 3 * M) {
        findSparseSumPeaks(profile, n, offset, widths, scratch, sink, touched);
        return;
    }
    // Short profiles get 3M zeros on each side, so that every window fits and peaks at both
    // ends are found.
    const std::uint64_t margin = 3 * M;
    const std::uint64_t padded = n + 2 * margin;
    if (scratch.padded.size() < padded) {
        scratch.padded.resize(padded);
    }
    auto first = scratch.padded.begin();
    std::fill(first, first + static_cast<std::ptrdiff_t>(margin), 0);
    std::copy(profile.begin(), profile.end(), first + static_cast<std::ptrdiff_t>(margin));
    std::fill(first + static_cast<std::ptrdiff_t>(margin + n),
              first + static_cast<std::ptrdiff_t>(padded), 0);
    partial_sum_calculations(scratch.padded, padded, offset, widths, scratch.S, scratch.D,
                             scratch.W);
    locateSumPeaks(scratch.padded, padded, scratch.D, scratch.W, widths, margin, offset, sink);
}

}  // namespace qorv::algorithm
