/*
 * Supplies the default behaviour of a function element, built on the scalar evaluation that each
 * derived class provides. The derivative is a central difference of that value, and the inverse
 * feeds both to a bracketed Newton iteration. The vector forms loop over the scalar ones, so
 * overriding a scalar method also changes its vector form.
 */
#include "cfunction/CFuncBaseElem.hpp"

#include <cmath>
#include <utility>

#include <boost/math/policies/error_handling.hpp>
#include <boost/math/tools/roots.hpp>

#include "cfunction/CFunctionImp.hpp"

namespace qorv::math {

void CFuncBaseElem::Assign(const CFuncBaseElem& other) {
    geomElemIndex_ = other.geomElemIndex_;
    nodeIndices_ = other.nodeIndices_;
}

void CFuncBaseElem::operator()(const CFunctionImp& owner, const std::vector<double>& x,
                               std::vector<double>& y, int mode) const {
    y.resize(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        y[i] = (*this)(owner, x[i], mode);
    }
}

double CFuncBaseElem::Derivative(const CFunctionImp& owner, double x, int mode) const {
    // Both neighbours of x are evaluated, so at the end of an interval one sample lies 1e-6
    // outside it.
    return ((*this)(owner, x + kDerivativeStep, mode) - (*this)(owner, x - kDerivativeStep, mode)) /
           (2.0 * kDerivativeStep);
}

double CFuncBaseElem::Inverse(const CFunctionImp& owner, double y, double start, double lo,
                              double hi, int& status, double& residual, int mode) const {
    const auto offset = [&](double x) { return (*this)(owner, x, mode) - y; };
    // Equal signs at both ends mean no crossing is known, so the start comes back with its own
    // residual. A product of 0, from a root exactly at an end, passes on to the solver.
    if (offset(lo) * offset(hi) > 0.0) {
        status = 0;
        residual = offset(start);
        return start;
    }
    // Boost reads this as the limit and overwrites it with the number of iterations used, which
    // the status test below relies on.
    std::uintmax_t iterations = kInverseMaxIterations;
    double x = start;
    try {
        x = boost::math::tools::newton_raphson_iterate(
            [&](double at) { return std::make_pair(offset(at), Derivative(owner, at, mode)); },
            start, lo, hi, kInverseBits, iterations);
    } catch (const boost::math::evaluation_error&) {
        // The root finder gives up on an empty or reversed interval and when its bracket holds
        // no root; that is a failed solve, reported like an unbracketed one.
        status = 0;
        residual = offset(start);
        return start;
    }
    residual = offset(x);
    status =
        (std::fabs(residual) > kInverseTolerance || iterations >= kInverseMaxIterations) ? 0 : 1;
    return x;
}

void CFuncBaseElem::Inverse(const CFunctionImp& owner, const std::vector<double>& y,
                            std::vector<double>& x, double start, double lo, double hi,
                            std::vector<int>& status, std::vector<double>& residual,
                            int mode) const {
    x.resize(y.size());
    status.resize(y.size());
    residual.resize(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) {
        // The previous solution is a close first guess when y changes gradually. If a value is not
        // bracketed, its result is its own start, so the chain continues from there.
        x[i] =
            Inverse(owner, y[i], i == 0 ? start : x[i - 1], lo, hi, status[i], residual[i], mode);
    }
}

void CFuncBaseElem::GetXValues(const CFunctionImp& owner, std::vector<double>& out) const {
    const CGeomBaseElem& geom = *owner.GeomElems()[geomElemIndex_];
    const std::uint32_t count = geom.NumPoints();
    out.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i] = owner.PointCoordinate(geom.PointIndex(i));
    }
}

}  // namespace qorv::math
