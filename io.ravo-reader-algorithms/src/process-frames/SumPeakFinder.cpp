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

// The calling thread's scratch, created on its first spectrum and released when it ends. The
// vectors only grow; contents beyond the current length are left over and never read.
struct Scratch {
    std::vector<double> S;
    std::vector<double> D;
    std::vector<double> W;
    std::vector<int> padded;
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

void zero(std::vector<double>& D, std::vector<double>& W, std::uint64_t begin, std::uint64_t end) {
    std::fill(D.begin() + static_cast<std::ptrdiff_t>(begin),
              D.begin() + static_cast<std::ptrdiff_t>(end), 0.0);
    std::fill(W.begin() + static_cast<std::ptrdiff_t>(begin),
              W.begin() + static_cast<std::ptrdiff_t>(end), 0.0);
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

    const auto& starts = widths.starts();
    const auto& ends = widths.ends();
    const auto& ws = widths.widths();
    if (ws.empty()) {
        zero(D, W, 0, n);
        return;
    }
    const std::uint64_t lastWidth = ws.back();
    if (n > lastWidth) {
        zero(D, W, n - lastWidth - 1, n);
    }
    for (std::size_t e = 0; e < ws.size(); ++e) {
        const std::uint64_t h = (ws[e] >> 1) + 1;
        if (n < 2 * h + 1) {
            zero(D, W, 0, n);
            return;
        }
        if (e == 0) {
            zero(D, W, 0, std::max<std::uint64_t>(h, 2));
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
        const std::uint64_t m = std::max<std::uint64_t>(h, 3);
        const double hd = static_cast<double>(h);
        for (std::uint64_t i = lo; i <= hi; ++i) {
            D[i] = (S[i - h] + S[i + h] - 2.0 * S[i]) / hd;
            W[i] = S[i + m - 1] - S[i - m + 1];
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
    const std::uint64_t firstWide = firstWideStart(widths);
    // The profile's own length; candidates outside it are skipped.
    const std::uint64_t profileLength = n - 2 * p;
    const auto base = static_cast<std::int64_t>(offset);
    constexpr std::int64_t kUnset = -1;
    std::int64_t pos = kUnset;
    std::int64_t neg = kUnset;
    double P = 0.0;
    double N = 0.0;
    for (std::uint64_t i = 0; i + p < n; ++i) {
        const double d = D[i];
        const auto signedI = static_cast<std::int64_t>(i);
        if (d < 0.0) {
            N = d;
            neg = base - 1 + signedI;
        } else if (d > 0.0) {
            P = d;
            pos = base + signedI;
        }
        if (pos == kUnset || neg == kUnset || pos > neg) {
            continue;
        }
        double x;
        if (neg == pos) {
            x = static_cast<double>(pos) + 0.5 + P / (P - N);
        } else if (neg == pos + 1) {
            x = static_cast<double>(pos) + 0.5 + 2.0 * P / (P - N);
        } else {
            x = static_cast<double>(pos) + 1.0 + static_cast<double>(neg - pos) * 0.5;
        }
        pos = kUnset;
        neg = kUnset;

        const double position = x - static_cast<double>(p);
        const double fromStart = position - static_cast<double>(offset);
        // Truncation toward zero keeps (-1, 0) at element 0; anything else outside the profile
        // would be an undefined conversion or a read beyond it.
        if (!(fromStart > -1.0) || fromStart >= static_cast<double>(profileLength)) {
            continue;
        }
        const auto k = static_cast<std::uint64_t>(fromStart);
        const std::uint64_t at = k + p;
        int height = y[at];
        double sum = W[at];
        if (i < firstWide) {
            if (at + 1 < n) {
                height = std::max(height, y[at + 1]);
                sum = std::max(sum, W[at + 1]);
            }
        } else {
            if (k > 0) {
                height = std::max(height, y[at - 1]);
                sum = std::max(sum, W[at - 1]);
            }
            if (at + 1 < n) {
                height = std::max(height, y[at + 1]);
                sum = std::max(sum, W[at + 1]);
            }
        }
        sink.offer(position, static_cast<float>(height), static_cast<float>(sum));
    }
}

void findSumPeaks(WidthTable& widths, const std::vector<int>& profile, std::uint64_t offset,
                  const PeakSink& sink) {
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
        partial_sum_calculations(profile, n, offset, widths, scratch.S, scratch.D, scratch.W);
        locateSumPeaks(profile, n, scratch.D, scratch.W, widths, 0, offset, sink);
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
