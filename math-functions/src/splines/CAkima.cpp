/*
 * Evaluates a Hermite cubic and its slope from given knots, values and slopes, with simpler rules
 * for fewer than three knots. Each call checks sizes, deals with points beyond the end knots,
 * finds the interval and applies the constraint last. The scalar call scans the knots, while the
 * vector call carries its position from point to point; both must select the same interval.
 */
#include <algorithm>
#include <stdexcept>
#include <string>

#include "qorv/diag/Raise.hpp"
#include "splines/CAkima.hpp"
#include "splines/IntervalTracker.hpp"

namespace qorv::math {

namespace {

constexpr std::size_t kFullHermite = 3;

// Slopes are not counted here: two knots need at least one slope, three or more need one for each
// knot.
void checkSizes(const std::vector<double>& knots, const std::vector<double>& values) {
    if (values.size() != knots.size()) {
        QORV_RAISE_TRACED(std::invalid_argument("CalcInterpolation failed because y.size() " +
                                                std::to_string(values.size()) + "!= x.size() " +
                                                std::to_string(knots.size())));
    }
}

void constrain(double& y, double& dy, double vLo, double vHi, int constraint) {
    if (constraint > 0 && y < std::min(vLo, vHi)) {
        y = std::min(vLo, vHi);
        dy = 0.0;
    } else if (constraint < 0 && y > std::max(vLo, vHi)) {
        y = std::max(vLo, vHi);
        dy = 0.0;
    }
}

// The Hermite cubic of interval [lo, lo + 1] at x, then the constraint.
void hermite(double x, std::size_t lo, double& y, double& dy, const std::vector<double>& knots,
             const std::vector<double>& v, const std::vector<double>& m, int constraint) {
    const std::size_t hi = lo + 1;
    const double h = knots[hi] - knots[lo];
    const double t = x - knots[lo];
    const double s = (v[hi] - v[lo]) / h;
    // These coefficients make the cubic meet both end values and both end slopes. For h = 1,
    // values 0 and 1 and zero slopes, c2 = 3 and c3 = -2, so t = 0.5 gives y = 0.5 and dy = 1.5.
    const double c2 = (3.0 * s - 2.0 * m[lo] - m[hi]) / h;
    const double c3 = (m[lo] + m[hi] - 2.0 * s) / (h * h);
    y = v[lo] + m[lo] * t + c2 * t * t + c3 * t * t * t;
    dy = m[lo] + 2.0 * c2 * t + 3.0 * c3 * t * t;
    constrain(y, dy, v[lo], v[hi], constraint);
}

}  // namespace

void CAkima::CalcInterpolation(double x, double& y, double& dy, const std::vector<double>& knots,
                               const std::vector<double>& values, const std::vector<double>& slopes,
                               int constraint) const {
    checkSizes(knots, values);
    const std::size_t n = knots.size();
    if (n == 0) {
        y = 0.0;
        dy = 0.0;
        return;
    }
    if (n == 1) {
        y = values[0];
        dy = 0.0;
        return;
    }
    // Two knots give a straight line that also runs on beyond them, unlike the constant ends used
    // from three knots on. The constraint still clips it there.
    if (n == 2) {
        dy = slopes[0];
        y = values[0] + (x - knots[0]) * slopes[0];
        constrain(y, dy, values[0], values[1], constraint);
        return;
    }
    if (x < knots[0]) {
        y = values[0];
        dy = 0.0;
        return;
    }
    if (x > knots[n - 1]) {
        y = values[n - 1];
        dy = 0.0;
        return;
    }
    std::size_t k = 1;
    // Stops at the first knot above x, or at the last knot so that x = knots[n - 1] uses the final
    // interval. An inner knot belongs to the interval on its right.
    while (!(knots[k] > x) && k + 1 != n) {
        ++k;
    }
    hermite(x, k - 1, y, dy, knots, values, slopes, constraint);
}

void CAkima::CalcInterpolation(const std::vector<double>& x, std::vector<double>& y,
                               std::vector<double>& dy, const std::vector<double>& knots,
                               const std::vector<double>& values, const std::vector<double>& slopes,
                               int constraint) const {
    // Checked before the resizing, so a size mismatch leaves y and dy as they were.
    checkSizes(knots, values);
    y.resize(x.size());
    dy.resize(x.size());
    const std::size_t n = knots.size();
    if (n < kFullHermite) {
        for (std::size_t i = 0; i < x.size(); ++i) {
            CalcInterpolation(x[i], y[i], dy[i], knots, values, slopes, constraint);
        }
        return;
    }
    IntervalTracker tracker(knots);
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Points outside are settled before Locate, which would return an end interval and let the
        // cubic extrapolate.
        if (x[i] < knots[0] || x[i] > knots[n - 1]) {
            y[i] = x[i] < knots[0] ? values[0] : values[n - 1];
            dy[i] = 0.0;
            continue;
        }
        hermite(x[i], tracker.Locate(x[i]), y[i], dy[i], knots, values, slopes, constraint);
    }
}

}  // namespace qorv::math
