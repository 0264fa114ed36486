/*
 * Tells whether an x lies on an interval of a function's domain and how long that interval is. The
 * elements store no coordinates; they look them up in the owner passed to each call, so the owner
 * must already hold the points they refer to.
 */
#include "cfunction/CGeomElem.hpp"

#include <cmath>

#include "cfunction/CFunctionImp.hpp"

namespace qorv::math {

std::unique_ptr<CGeomBaseElem> CSpec1dElem::Clone() const {
    return std::make_unique<CSpec1dElem>();
}

int CSpec1dElem::Contains(const CFunctionImp& owner, double x) const {
    const double c0 = owner.PointCoordinate(0);
    const double c1 = owner.PointCoordinate(1);
    return ((c0 <= x && x <= c1) || (c1 <= x && x <= c0)) ? 1 : 0;
}

double CSpec1dElem::Length(const CFunctionImp& owner) const {
    return std::fabs(owner.PointCoordinate(1) - owner.PointCoordinate(0));
}

std::unique_ptr<CGeomBaseElem> CBar1dElem::Clone() const {
    return std::make_unique<CBar1dElem>(pointIndices_);
}

int CBar1dElem::Contains(const CFunctionImp& owner, double x) const {
    const double c0 = owner.PointCoordinate(PointIndex(0));
    const double c1 = owner.PointCoordinate(PointIndex(1));
    // An ascending bar reaches 1e-8 past each end, so with ends 1 and 2 it contains 2.000000005.
    // The second test covers a descending bar, without tolerance.
    return ((c0 - kTolerance <= x && x <= c1 + kTolerance) || (c1 <= x && x <= c0)) ? 1 : 0;
}

double CBar1dElem::Length(const CFunctionImp& owner) const {
    return std::fabs(owner.PointCoordinate(PointIndex(1)) - owner.PointCoordinate(PointIndex(0)));
}

double CBar1dElem::IndexSpan() const {
    return std::fabs(static_cast<double>(PointIndex(1)) - static_cast<double>(PointIndex(0)));
}

void CBar1dElem::Assign(const CGeomBaseElem& other) {
    // The kind check is what makes the downcast valid; an element of another kind leaves this one
    // unchanged.
    if (other.Kind() == Kind()) {
        pointIndices_ = static_cast<const CBar1dElem&>(other).pointIndices_;
    }
}

}  // namespace qorv::math
