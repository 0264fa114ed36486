/*
 * Evaluates a cubic spline whose second derivatives at the knots are supplied by the caller, so no
 * system of equations is solved here. The constructor splits y into values and second derivatives.
 * A single x finds its interval by bisection, while a batch uses an IntervalTracker and reuses the
 * interval's width terms; both end in the same spline formula. The knots must be in ascending
 * order.
 */
#include "cfunction/CSpec1dCubicSplineElem.hpp"

#include <stdexcept>

#include "qorv/diag/Raise.hpp"
#include "splines/IntervalTracker.hpp"

namespace qorv::math {

namespace {

constexpr std::size_t kBlocks = 2;

// Here a and b are the weights of the lower and upper knot and add up to 1. At a knot one is 1 and
// the other 0, so the cubic terms vanish and the knot value is returned exactly. With h = 2, zero
// values and second derivatives of 1, the midpoint gives (-0.375 - 0.375) * 4 / 6 = -0.5.
double splineTerm(double a, double b, double vLo, double vHi, double sLo, double sHi,
                  double hSquaredBySix) {
    return a * vLo + b * vHi + ((a * a * a - a) * sLo + (b * b * b - b) * sHi) * hSquaredBySix;
}

}  // namespace

CSpec1dCubicSplineElem::CSpec1dCubicSplineElem(std::uint32_t geomElemIndex,
                                               const std::vector<double>& x,
                                               const std::vector<double>& y)
    : CFuncBaseElem(geomElemIndex), knots_(x) {
    // Must hold before y is split, since the split takes the first n entries as values and the
    // rest as second derivatives.
    if (kBlocks * x.size() != y.size()) {
        QORV_RAISE_TRACED(
            std::invalid_argument("not initialized correctly, 2*xValues.size() != yValues.size()"));
    }
    values_.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(x.size()));
    secondDerivatives_.assign(y.begin() + static_cast<std::ptrdiff_t>(x.size()), y.end());
}

void CSpec1dCubicSplineElem::Assign(const CFuncBaseElem& other) {
    CFuncBaseElem::Assign(other);
    // Only an element of the same type has knots to take over; the id check makes the downcast
    // valid.
    if (other.GetTypeId() == GetTypeId()) {
        const auto& same = static_cast<const CSpec1dCubicSplineElem&>(other);
        knots_ = same.knots_;
        values_ = same.values_;
        secondDerivatives_ = same.secondDerivatives_;
    }
}

std::unique_ptr<CFuncBaseElem> CSpec1dCubicSplineElem::Clone() const {
    return std::make_unique<CSpec1dCubicSplineElem>(*this);
}

double CSpec1dCubicSplineElem::operator()(const CFunctionImp& /*owner*/, double x,
                                          int /*mode*/) const {
    if (values_.size() != knots_.size()) {
        return 0.0;
    }
    std::size_t klo = 0;
    std::size_t khi = knots_.size() - 1;
    // Narrows to neighbouring knots. With knots 0, 1, 3, 4 and x = 2, klo moves to 1 and khi to 2,
    // giving the piece from 1 to 3. An x outside the knots ends on the first or last piece, where
    // a or b becomes negative and the cubic is continued.
    while (khi - klo > 1) {
        const std::size_t k = (khi + klo) / 2;
        if (knots_[k] > x) {
            khi = k;
        } else {
            klo = k;
        }
    }
    const double h = knots_[khi] - knots_[klo];
    const double a = (knots_[khi] - x) / h;
    const double b = (x - knots_[klo]) / h;
    return splineTerm(a, b, values_[klo], values_[khi], secondDerivatives_[klo],
                      secondDerivatives_[khi], h * h / 6.0);
}

void CSpec1dCubicSplineElem::operator()(const CFunctionImp& owner, const std::vector<double>& x,
                                        std::vector<double>& y, int mode) const {
    // Sizes y to x and leaves zeros behind for the early return below.
    y.assign(x.size(), 0.0);
    if (x.empty() || knots_.empty() || values_.empty() || secondDerivatives_.empty()) {
        return;
    }
    if (knots_.size() < 2) {
        // A single knot has no interval to track.
        for (std::size_t i = 0; i < x.size(); ++i) {
            y[i] = (*this)(owner, x[i], mode);
        }
        return;
    }
    IntervalTracker tracker(knots_);
    // Not a valid interval index, so the first point always computes the width terms.
    std::size_t current = knots_.size();
    double inverseH = 0.0;
    double hSquaredBySix = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::size_t lo = tracker.Locate(x[i]);
        // Needs lo to be at most knots_.size() - 2.
        const std::size_t hi = lo + 1;
        // The division is repeated only when the interval changes, so a run of x values in one
        // piece shares it.
        if (lo != current) {
            current = lo;
            const double h = knots_[hi] - knots_[lo];
            inverseH = 1.0 / h;
            hSquaredBySix = h * h / 6.0;
        }
        const double a = (knots_[hi] - x[i]) * inverseH;
        const double b = (x[i] - knots_[lo]) * inverseH;
        y[i] = splineTerm(a, b, values_[lo], values_[hi], secondDerivatives_[lo],
                          secondDerivatives_[hi], hSquaredBySix);
    }
}

void CSpec1dCubicSplineElem::GetXValues(const CFunctionImp& /*owner*/,
                                        std::vector<double>& out) const {
    out = knots_;
}

}  // namespace qorv::math
