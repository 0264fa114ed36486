#include "qorv/algorithm/process-frames/SumPeakFinder.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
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
    std::vector<std::int64_t> prefix;  // running totals over the entries of a sparse profile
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

// The largest profile value y and window sum W over the positions of a peak.
struct PeakSample {
    int height;
    double sum;
};

// The marker state of locateSumPeaks: fed the slope D[i] in ascending i (zero slopes may be
// left out, they change nothing; of a run of equal slopes the first and the last are enough),
// it offers a peak at each positive-to-negative change. `samples` gives the profile value y and
// the window sum W at a position of y.
template <class Samples>
class PeakLocator {
  public:
    PeakLocator(std::uint64_t n, const WidthTable& widths, std::uint64_t margin,
                std::uint64_t offset, const PeakSink& sink, Samples& samples)
        : n_(n),
          p_(margin),
          offset_(offset),
          firstWide_(firstWideStart(widths)),
          profileLength_(n - 2 * margin),
          sink_(sink),
          samples_(samples) {}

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
        complete(i);
    }

    // The steps of every index from `first` to `last`, whose slopes are all difference / h
    // (difference not 0): the last of a positive run is kept, the first of a negative one may
    // complete a peak. The slopes are divided out only for a peak: the later steps of a
    // negative run and a negative run without a positive one before it change no peak.
    void stretch(std::uint64_t first, std::uint64_t last, std::int64_t difference, double h) {
        const auto base = static_cast<std::int64_t>(offset_);
        if (difference > 0) {
            positiveDifference_ = difference;
            positiveH_ = h;
            pos_ = base + static_cast<std::int64_t>(last);
            return;
        }
        neg_ = base - 1 + static_cast<std::int64_t>(first);
        if (pos_ != kUnset && pos_ <= neg_) {
            P_ = static_cast<double>(positiveDifference_) / positiveH_;
            N_ = static_cast<double>(difference) / h;
            complete(first);
        }
    }

    // The peak of a single positive value y[j] = v that no other value's windows reach: slopes
    // v / h from j - h to j - 1 and -v / h from j to j + h - 1 cross at j, and y and every W
    // around it are v. Leaves the markers as after those steps: without effect on later peaks.
    void isolatedPeak(std::uint64_t j, int v) {
        pos_ = kUnset;
        neg_ = kUnset;
        const auto pos = static_cast<std::int64_t>(offset_) + static_cast<std::int64_t>(j) - 1;
        const double x = static_cast<double>(pos) + 0.5 + 0.5;  // P / (P - N) is 0.5
        sink_.offer(x - static_cast<double>(p_), static_cast<float>(v),
                    static_cast<float>(static_cast<double>(v)));
    }

  private:
    // The peak between the last positive slope P at pos and the negative slope N at neg + 1.
    void complete(std::uint64_t i) {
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

    void offer(std::uint64_t i, double x) {
        const double position = x - static_cast<double>(p_);
        const double fromStart = position - static_cast<double>(offset_);
        // Truncation toward zero keeps (-1, 0) at element 0; anything else outside the profile
        // would be an undefined conversion or a read beyond it.
        if (!(fromStart > -1.0) || fromStart >= static_cast<double>(profileLength_)) {
            return;
        }
        const auto k = static_cast<std::uint64_t>(fromStart);
        const std::uint64_t at = k + p_;
        const PeakSample peak = samples_.peak(at, i >= firstWide_ && k > 0, at + 1 < n_);
        sink_.offer(position, static_cast<float>(peak.height), static_cast<float>(peak.sum));
    }

    static constexpr std::int64_t kUnset = -1;
    std::uint64_t n_;
    std::uint64_t p_;
    std::uint64_t offset_;
    std::uint64_t firstWide_;
    std::uint64_t profileLength_;  // candidates outside it are skipped
    const PeakSink& sink_;
    Samples& samples_;
    std::int64_t pos_ = kUnset;
    std::int64_t neg_ = kUnset;
    double P_ = 0.0;
    double N_ = 0.0;
    std::int64_t positiveDifference_ = 0;  // P of a stretch is this / positiveH_
    double positiveH_ = 1.0;
};

template <class Samples>
PeakLocator<Samples> makeLocator(std::uint64_t n, const WidthTable& widths, std::uint64_t margin,
                                 std::uint64_t offset, const PeakSink& sink, Samples& samples) {
    return PeakLocator<Samples>(n, widths, margin, offset, sink, samples);
}

// The samples of a dense profile: its values and a function of the position for W.
template <class WindowSum>
struct DenseSamples {
    const std::vector<int>& y;
    WindowSum windowSum;
    // Over `at`, at - 1 when `withBefore` and at + 1 when `withAfter`.
    PeakSample peak(std::uint64_t at, bool withBefore, bool withAfter) const {
        PeakSample peak{y[at], windowSum(at)};
        if (withBefore) {
            peak.height = std::max(peak.height, y[at - 1]);
            peak.sum = std::max(peak.sum, windowSum(at - 1));
        }
        if (withAfter) {
            peak.height = std::max(peak.height, y[at + 1]);
            peak.sum = std::max(peak.sum, windowSum(at + 1));
        }
        return peak;
    }
};
template <class WindowSum>
DenseSamples<WindowSum> denseSamples(const std::vector<int>& y, WindowSum windowSum) {
    return {y, windowSum};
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
// skipped sixteen values at a time.
std::uint64_t nextNonZero(const std::vector<int>& y, std::uint64_t j, std::uint64_t n) {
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
                        const WidthTable& widths, Scratch& scratch, const PeakSink& sink) {
    std::vector<SlopeRange>& ranges = scratch.ranges;
    slopeRanges(n, offset, widths, ranges);
    if (ranges.empty()) {
        return;
    }
    std::uint64_t hMax = 0;
    for (const SlopeRange& r : ranges) {
        hMax = std::max(hMax, r.h);
    }
    auto samples = denseSamples(y, [&](std::uint64_t at) {
        const SlopeRange* r = rangeOf(ranges, at);
        return r == nullptr ? 0.0 : sparseWindow(y, *r, at);
    });
    auto locator = makeLocator(n, widths, 0, offset, sink, samples);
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
    for (std::uint64_t j = nextNonZero(y, 0, n); j < n; j = nextNonZero(y, j + 1, n)) {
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
    auto samples = denseSamples(y, [&W](std::uint64_t at) { return W[at]; });
    auto locator = makeLocator(n, widths, p, offset, sink, samples);
    for (std::uint64_t i = 0; i + p < n; ++i) {
        locator.step(i, D[i]);
    }
}

namespace {

// Extends the table for n values from `offset` when it does not cover them and returns M, the
// width of its last entry + 1; 0 when nothing is to be searched.
std::uint64_t prepareWidths(WidthTable& widths, std::uint64_t n, std::uint64_t offset) {
    if (n == 0) {
        return 0;
    }
    if (offset + n > widths.coverage()) {
        widths.setWidths(offset + n + kCoverageReserve);
    }
    if (widths.widths().empty()) {
        return 0;  // an empty table covers nothing; setWidths has refused to build it
    }
    return widths.widths().back() + 1;
}

// Short profiles get 3M zeros on each side, so that every window fits and peaks at both ends
// are found. `place` writes the n values to the iterator it is given.
template <class Place>
void findPaddedPeaks(Scratch& scratch, std::uint64_t n, std::uint64_t M, std::uint64_t offset,
                     const WidthTable& widths, const PeakSink& sink, Place place) {
    const std::uint64_t margin = 3 * M;
    const std::uint64_t padded = n + 2 * margin;
    if (scratch.padded.size() < padded) {
        scratch.padded.resize(padded);
    }
    auto first = scratch.padded.begin();
    std::fill(first, first + static_cast<std::ptrdiff_t>(padded), 0);
    place(first + static_cast<std::ptrdiff_t>(margin));
    partial_sum_calculations(scratch.padded, padded, offset, widths, scratch.S, scratch.D,
                             scratch.W);
    locateSumPeaks(scratch.padded, padded, scratch.D, scratch.W, widths, margin, offset, sink);
}

// The first entry at a position from `position` on, searched outwards from where the last
// search ended: the finder asks for positions near the last ones, mostly further on.
class EntryCursor {
  public:
    explicit EntryCursor(const std::vector<SparseEntry>& entries) : entries_(entries) {}

    std::size_t seek(std::uint64_t position) {
        const auto below = [position](const SparseEntry& e) { return e.position < position; };
        const auto first = entries_.begin();
        const std::size_t count = entries_.size();
        // Mostly the answer is where the last search ended or next to it (looked for with a
        // copy of the cursor, which the compiler keeps in a register).
        std::size_t k = k_;
        for (int step = 0; step < kLinearSteps; ++step) {
            const bool before = k < count && below(entries_[k]);
            if (!before && (k == 0 || below(entries_[k - 1]))) {
                k_ = k;
                return k;
            }
            k = before ? k + 1 : k - 1;
        }
        k_ = k;
        // Doubling steps bracket the answer in [lo, hi], then a binary search finds it.
        std::size_t lo = k_;
        std::size_t hi = k_;
        if (k_ < count && below(entries_[k_])) {
            std::size_t step = 1;
            lo = k_ + 1;
            hi = k_ + step;
            while (hi < count && below(entries_[hi])) {
                lo = hi + 1;
                step *= 2;
                hi = k_ + step;
            }
            hi = std::min(hi, count);
        } else {
            std::size_t step = 1;
            while (lo > 0 && !below(entries_[lo - 1])) {
                hi = lo - 1;
                lo = step < hi ? hi - step : 0;
                step *= 2;
            }
        }
        k_ = static_cast<std::size_t>(std::partition_point(first + static_cast<std::ptrdiff_t>(lo),
                                                           first + static_cast<std::ptrdiff_t>(hi),
                                                           below) -
                                      first);
        return k_;
    }

    // Starts the next search from entry k.
    void moveTo(std::size_t k) { k_ = k; }

  private:
    static constexpr int kLinearSteps = 3;  // before the doubling search
    const std::vector<SparseEntry>& entries_;
    std::size_t k_ = 0;
};

// The samples of a profile given by its entries.
class EntrySamples {
  public:
    EntrySamples(const std::vector<SparseEntry>& entries, const std::vector<SlopeRange>& ranges)
        : entries_(entries), ranges_(ranges), first_(entries) {}

    // Over `at`, at - 1 when `withBefore` and at + 1 when `withAfter`: the values at those
    // positions and the sums of the values at [c + 2 - m, c + m - 1] for each of them (W of the
    // dense form, 0 outside every range), all from one walk over the few entries they reach.
    PeakSample peak(std::uint64_t at, bool withBefore, bool withAfter) {
        const std::uint64_t firstCandidate = withBefore ? at - 1 : at;
        const std::size_t candidates = (withBefore ? 2 : 1) + (withAfter ? 1 : 0);
        constexpr std::uint64_t kEmpty = std::numeric_limits<std::uint64_t>::max();
        std::uint64_t windowFirst[3] = {kEmpty, kEmpty, kEmpty};
        std::uint64_t windowLast[3] = {0, 0, 0};
        std::uint64_t lowest = firstCandidate;
        std::uint64_t highest = firstCandidate + candidates - 1;
        for (std::size_t c = 0; c < candidates; ++c) {
            const std::uint64_t position = firstCandidate + c;
            if (const SlopeRange* r = rangeAt(position)) {
                windowFirst[c] = position + 2 - r->m;
                windowLast[c] = position + r->m - 1;
                lowest = std::min(lowest, windowFirst[c]);
                highest = std::max(highest, windowLast[c]);
            }
        }
        int values[3] = {0, 0, 0};
        std::int64_t sums[3] = {0, 0, 0};
        const std::size_t count = entries_.size();
        for (std::size_t q = first_.seek(lowest); q < count && entries_[q].position <= highest;
             ++q) {
            const std::uint64_t position = entries_[q].position;
            const int value = entries_[q].value;
            for (std::size_t c = 0; c < candidates; ++c) {
                values[c] = position == firstCandidate + c ? value : values[c];
                sums[c] += position >= windowFirst[c] && position <= windowLast[c] ? value : 0;
            }
        }
        PeakSample peak{values[0], static_cast<double>(sums[0])};
        for (std::size_t c = 1; c < candidates; ++c) {
            peak.height = std::max(peak.height, values[c]);
            peak.sum = std::max(peak.sum, static_cast<double>(sums[c]));
        }
        return peak;
    }

    // The walk of a peak's windows starts from entry k, at or near their first entry.
    void near(std::size_t k) { first_.moveTo(k); }

  private:
    // The range holding `position`, or null; the last one found is tried first.
    const SlopeRange* rangeAt(std::uint64_t position) {
        const SlopeRange* r = range_;
        if (r == nullptr || position < r->lo || position > r->hi) {
            r = rangeOf(ranges_, position);
            if (r != nullptr) {
                range_ = r;
            }
        }
        return r;
    }

    const std::vector<SparseEntry>& entries_;
    const std::vector<SlopeRange>& ranges_;
    const SlopeRange* range_ = nullptr;
    EntryCursor first_;
};

// findSumPeaks on a long profile given by its entries. Within a slope range of half-width h,
// D[i] depends on the entries in (i - h, i] and (i, i + h] only, so it is constant between the
// positions where an entry enters or leaves one of the two windows: at each of those the slope
// is computed from the running totals (the same exact integer difference as the cumulative sums
// give) and offered for the first and the last index of the stretch it holds for. Stretches of
// zero slope, the zero background included, cost nothing.
void findEntryPeaks(const std::vector<SparseEntry>& entries, std::uint64_t n, std::uint64_t offset,
                    const WidthTable& widths, Scratch& scratch, const PeakSink& sink) {
    std::vector<SlopeRange>& ranges = scratch.ranges;
    slopeRanges(n, offset, widths, ranges);
    if (ranges.empty() || entries.empty()) {
        return;
    }
    std::vector<std::int64_t>& prefix = scratch.prefix;
    prefix.resize(entries.size() + 1);
    std::int64_t total = 0;
    prefix[0] = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        total += entries[k].value;
        prefix[k + 1] = total;
    }
    EntrySamples samples(entries, ranges);
    auto locator = makeLocator(n, widths, 0, offset, sink, samples);
    const std::size_t count = entries.size();
    const auto firstFrom = [&](std::size_t k, std::uint64_t position) {
        while (k < count && entries[k].position < position) {
            ++k;
        }
        return k;
    };
    EntryCursor start(entries);
    for (const SlopeRange& r : ranges) {
        const std::uint64_t h = r.h;
        const double hd = static_cast<double>(h);
        // The windows at i: entries [below, at) are in (i - h, i], [at, above) in (i, i + h].
        std::uint64_t i = r.lo;
        std::size_t below = start.seek(i + 1 - h);
        std::size_t at = firstFrom(below, i + 1);
        std::size_t above = firstFrom(at, i + h + 1);
        // An isolated value: no other value within the reach of its windows, nor in the later
        // window once it has left the earlier one; its slopes and window sums lie in the range.
        const std::uint64_t reachBefore = std::max(2 * h, r.m);
        const std::uint64_t reachAfter = std::max(2 * h, r.m) + 1;
        const std::uint64_t firstIsolated = r.lo + h;
        const std::uint64_t lastIsolated = r.hi - std::max<std::uint64_t>(h - 1, 1);
        const auto isolated = [&](std::size_t q) {
            const std::uint64_t j = entries[q].position;
            return entries[q].value > 0 && j >= firstIsolated && j <= lastIsolated &&
                   (q == 0 || entries[q - 1].position + reachBefore <= j) &&
                   (q + 1 == count || entries[q + 1].position >= j + reachAfter);
        };
        while (i <= r.hi) {
            if (below == above) {
                // Both windows empty: D is 0 until the next value enters the later one.
                if (above == count) {
                    break;
                }
                const std::uint64_t j = entries[above].position;
                if (isolated(above)) {
                    // It and the isolated values after it: one has passed the test before the
                    // next, and reachAfter > reachBefore, so the next's gap before is enough.
                    std::size_t q = above;
                    do {
                        locator.isolatedPeak(entries[q].position, entries[q].value);
                        ++q;
                    } while (q < count && entries[q].value > 0 &&
                             entries[q].position <= lastIsolated &&
                             (q + 1 == count ||
                              entries[q + 1].position >= entries[q].position + reachAfter));
                    // The last has left both windows, the next value is in neither.
                    i = entries[q - 1].position + h;
                    below = at = above = q;
                    continue;
                }
                i = j - h;
                below = firstFrom(below, i + 1 - h);
                at = firstFrom(at, i + 1);
                above = firstFrom(above, i + h + 1);
                continue;
            }
            // The next index at which an entry leaves or enters a window; between two such
            // indices no entry does, so each window gains or loses at most its next one there.
            constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
            const std::uint64_t leaves = below < count ? entries[below].position + h : kNever;
            const std::uint64_t crosses = at < count ? entries[at].position : kNever;
            const std::uint64_t enters = above < count ? entries[above].position - h : kNever;
            const std::uint64_t next = std::min({leaves, crosses, enters, r.hi + 1});
            const std::int64_t difference =
                (prefix[above] - prefix[at]) - (prefix[at] - prefix[below]);
            if (difference < 0) {
                samples.near(below);  // where the windows of a peak it completes begin
            }
            if (difference != 0) {
                locator.stretch(i, next - 1, difference, hd);
            }
            i = next;
            below += leaves == next ? 1 : 0;
            at += crosses == next ? 1 : 0;
            above += enters == next ? 1 : 0;
        }
        start.moveTo(below);  // the next range begins where this one ends
    }
}

}  // namespace

void findSumPeaks(WidthTable& widths, const std::vector<int>& profile, std::uint64_t offset,
                  const PeakSink& sink) {
    const std::uint64_t n = profile.size();
    const std::uint64_t M = prepareWidths(widths, n, offset);
    if (M == 0) {
        return;
    }
    Scratch& scratch = threadScratch();
    if (n >= 3 * M) {
        findSparseSumPeaks(profile, n, offset, widths, scratch, sink);
        return;
    }
    findPaddedPeaks(scratch, n, M, offset, widths, sink,
                    [&](auto out) { std::copy(profile.begin(), profile.end(), out); });
}

void findSumPeaks(WidthTable& widths, SparseProfile& profile, std::uint64_t offset,
                  const PeakSink& sink) {
    const std::uint64_t n = profile.size();
    const std::uint64_t M = prepareWidths(widths, n, offset);
    if (M == 0) {
        return;
    }
    const std::vector<SparseEntry>& entries = profile.entries();
    Scratch& scratch = threadScratch();
    if (n >= 3 * M) {
        findEntryPeaks(entries, n, offset, widths, scratch, sink);
        return;
    }
    findPaddedPeaks(scratch, n, M, offset, widths, sink, [&](auto out) {
        for (const SparseEntry& e : entries) {
            out[static_cast<std::ptrdiff_t>(e.position)] = e.value;
        }
    });
}

}  // namespace qorv::algorithm
