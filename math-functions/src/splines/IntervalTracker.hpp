#pragma once

#include <cstddef>
#include <vector>

namespace qorv::math {

// Index lo of the knot interval [x_lo, x_(lo+1)] used for x: the last knot at or below x, at
// most n - 2 (0 below the first knot). Needs at least two ascending knots.
inline std::size_t BisectInterval(const std::vector<double>& knots, double x) {
    std::size_t lo = 0;
    std::size_t hi = knots.size() - 1;
    while (hi - lo > 1) {
        const std::size_t k = (hi + lo) / 2;
        if (knots[k] > x) {
            hi = k;
        } else {
            lo = k;
        }
    }
    return lo;
}

// Follows a sequence of x values through the knot intervals: the first is found by bisection,
// each further one by moving at most one interval up or down, with a new bisection when x lies
// beyond that. Gives the same interval as BisectInterval for every x.
class IntervalTracker {
  public:
    explicit IntervalTracker(const std::vector<double>& knots) : knots_(knots) {}

    std::size_t Locate(double x) {
        if (!started_) {
            started_ = true;
            lo_ = BisectInterval(knots_, x);
            return lo_;
        }
        const std::size_t lastInterval = knots_.size() - 2;
        if (lo_ < lastInterval && x >= knots_[lo_ + 1]) {
            ++lo_;
        } else if (lo_ > 0 && x < knots_[lo_]) {
            --lo_;
        }
        const bool aboveStart = lo_ == 0 || x >= knots_[lo_];
        const bool belowEnd = lo_ == lastInterval || x < knots_[lo_ + 1];
        if (!(aboveStart && belowEnd)) {
            lo_ = BisectInterval(knots_, x);
        }
        return lo_;
    }

  private:
    const std::vector<double>& knots_;
    std::size_t lo_ = 0;
    bool started_ = false;
};

}  // namespace qorv::math
