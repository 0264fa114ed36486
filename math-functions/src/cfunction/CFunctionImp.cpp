/*
 * Supplies the default behaviour behind a function object: deep copying, batch evaluation, a
 * numeric derivative and a numeric inverse. The numeric parts rest on the virtual scalar
 * operator(), so a derived class gets them by supplying that one evaluation. Inverse first takes
 * Newton steps with slopes from Derivative and then falls back to bisection on [lo, hi].
 */
#include "cfunction/CFunctionImp.hpp"

#include <algorithm>
#include <cmath>

namespace qorv::math {

namespace {

constexpr int kDefaultMode = 1;
constexpr double kDerivativeStep = 1e-6;
constexpr double kRelativeTolerance = 1e-10;
constexpr int kNewtonSteps = 1000;
constexpr double kFlatDerivative = 1e-18;
constexpr int kBisectionSteps = 10000;

template <class T>
std::vector<std::unique_ptr<T>> cloneAll(const std::vector<std::unique_ptr<T>>& items) {
    std::vector<std::unique_ptr<T>> copies;
    copies.reserve(items.size());
    for (const auto& item : items) {
        // Each copy owns its own objects, so the items must not be null here.
        copies.push_back(item->Clone());
    }
    return copies;
}

// Zero has no sign here, so a zero on either side gives false.
bool sameStrictSign(double a, double b) {
    return (a < 0.0 && b < 0.0) || (a > 0.0 && b > 0.0);
}

}  // namespace

CFunctionImp::CFunctionImp(const CFunctionImp& other)
    : m_nSearchMode(other.m_nSearchMode),
      m_vOptions(other.m_vOptions),
      m_vPoints(cloneAll(other.m_vPoints)),
      m_vGeomElems(cloneAll(other.m_vGeomElems)),
      m_vFuncElems(cloneAll(other.m_vFuncElems)),
      m_vYValues(other.m_vYValues) {}

CFunctionImp::~CFunctionImp() {
    m_vPoints.clear();
    m_vFuncElems.clear();
    m_vGeomElems.clear();
}

void CFunctionImp::Init(const std::vector<double>& x, const std::vector<double>& y,
                        const std::vector<int>& options, int& status) {
    // The options must be stored first, because the Init called next may read m_vOptions while it
    // builds its elements.
    m_vOptions = options;
    Init(x, y, status);
}

void CFunctionImp::operator()(const std::vector<double>& x, std::vector<double>& y) const {
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        y[i] = (*this)(x[i], kDefaultMode);
    }
}

double CFunctionImp::Derivative(double x, int mode) const {
    // Central difference over a width of 2e-6. It also evaluates slightly outside x, so at the
    // edge of a range one of the two samples lies beyond it.
    return ((*this)(x + kDerivativeStep, mode) - (*this)(x - kDerivativeStep, mode)) /
           (2.0 * kDerivativeStep);
}

double CFunctionImp::Inverse(double y, double start, double lo, double hi, int& status,
                             double& residual) const {
    const auto f = [&](double x) { return (*this)(x, kDefaultMode) - y; };
    // The tolerance scales with the target: y = 200 accepts a residual of up to 2e-8.
    const double tol = std::fabs(y) * kRelativeTolerance;
    double fLo = f(lo);
    const double fHi = f(hi);
    // Equal signs at both ends give no bracket to bisect, so start comes back unchanged with its
    // own residual. A zero at either end makes the product 0 and the search goes on.
    if (fHi * fLo > 0.0) {
        status = 0;
        residual = f(start);
        return start;
    }

    double x = start;
    double d = Derivative(x, kDefaultMode);
    double r = f(x);
    for (int step = 0; step < kNewtonSteps; ++step) {
        if (std::fabs(r) <= tol) {
            status = 1;
            residual = r;
            return x;
        }
        // Keeps the slope this step divides by, since the flatness test below must judge that
        // slope and not the one at the new x.
        const double used = d;
        x -= std::fabs(used) > kFlatDerivative ? r / used : 0.0;
        r = f(x);
        const double next = Derivative(x, kDefaultMode);
        // Newton is given up once x reaches or leaves the bounds or the slope was too flat to
        // divide by. Bisection then starts afresh from the midpoint, not from this x.
        if (x <= lo || x >= hi || std::fabs(used) <= kFlatDerivative) {
            break;
        }
        d = next;
    }

    double m = (lo + hi) * 0.5;
    r = f(m);
    for (int step = 0; std::fabs(r) > tol && step < kBisectionSteps; ++step) {
        m = (lo + hi) * 0.5;
        r = f(m);
        // fLo must remain the value at lo. With the same sign as fLo, the crossing lies in the
        // upper half, so lo moves up; otherwise hi moves down.
        if (sameStrictSign(r, fLo)) {
            lo = m;
            fLo = r;
        } else {
            hi = m;
        }
    }
    residual = r;
    status = std::fabs(r) < tol ? 1 : 0;
    return m;
}

void CFunctionImp::Inverse(const std::vector<double>& y, std::vector<double>& x, double start,
                           double lo, double hi, std::vector<int>& status,
                           std::vector<double>& residual) const {
    const std::size_t n = std::min(y.size(), x.size());
    status.resize(n);
    residual.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Each result is the start value for the next target, so neighbouring y values that lie
        // close together need few steps.
        x[i] = Inverse(y[i], i == 0 ? start : x[i - 1], lo, hi, status[i], residual[i]);
    }
}

void CFunctionImp::GetXValues(std::vector<double>& out) const {
    out.resize(m_vPoints.size());
    for (std::size_t i = 0; i < m_vPoints.size(); ++i) {
        out[i] = m_vPoints[i]->Coordinate();
    }
}

}  // namespace qorv::math
