/*
 * Evaluates three fixed shapes on one bar of a function: a constant, a Haar wavelet and a straight
 * line. An element stores only indices, so a call looks up its bar and its y values in the owner
 * passed to it, which lets a cloned element work with a cloned owner. The constant and the wavelet
 * divide by the square root of the bar's index span, and their BasisValues give the same shape
 * with the y value replaced by 1.
 */
#include "cfunction/CFixedElem.hpp"

#include <cmath>

#include "cfunction/CFunctionImp.hpp"

namespace qorv::math {

namespace {

const CGeomBaseElem& barOf(const CFunctionImp& owner, const CFuncBaseElem& element) {
    return *owner.GeomElems()[element.GeomElemIndex()];
}

double nodeValue(const CFunctionImp& owner, const CFuncBaseElem& element, std::size_t i) {
    return owner.YValues()[element.NodeIndices()[i]];
}

// The middle of a bar: its third point when it has one, else the mean of its ends.
double middleOf(const CFunctionImp& owner, const CGeomBaseElem& bar) {
    const auto* indexed = dynamic_cast<const CBar1dElem*>(&bar);
    constexpr std::size_t kMiddleIndex = 2;
    // The middle data point wins because on uneven spacing it differs from the mean: points 0, 1
    // and 10 split at 1, not at 5.5. A bar over a single interval has no such point and takes the
    // mean.
    if (indexed != nullptr && indexed->PointIndices().size() > kMiddleIndex) {
        return owner.PointCoordinate(indexed->PointIndices()[kMiddleIndex]);
    }
    return 0.5 *
           (owner.PointCoordinate(bar.PointIndex(0)) + owner.PointCoordinate(bar.PointIndex(1)));
}

}  // namespace

// --- constant ----------------------------------------------------------------------------------

std::unique_ptr<CFuncBaseElem> CConst1dElem::Clone() const {
    return std::make_unique<CConst1dElem>(*this);
}

double CConst1dElem::operator()(const CFunctionImp& owner, double /*x*/, int /*mode*/) const {
    return nodeValue(owner, *this, 0) / std::sqrt(barOf(owner, *this).IndexSpan());
}

std::vector<double> CConst1dElem::BasisValues(const CFunctionImp& owner, double /*x*/,
                                              int /*mode*/) const {
    return {1.0 / std::sqrt(barOf(owner, *this).IndexSpan())};
}

// --- Haar wavelet ------------------------------------------------------------------------------

std::unique_ptr<CFuncBaseElem> CHaar1dElem::Clone() const {
    return std::make_unique<CHaar1dElem>(*this);
}

// +-magnitude by the side of the bar's middle, normalised unless the mode says otherwise.
double CHaar1dElem::signedValue(const CFunctionImp& owner, double x, int mode,
                                double magnitude) const {
    const CGeomBaseElem& bar = barOf(owner, *this);
    // The middle itself belongs to the plus side. With magnitude 3 and an index span of 4, the
    // normalised result is 1.5 up to the middle and -1.5 above it.
    const double value = x <= middleOf(owner, bar) ? magnitude : -magnitude;
    return mode == kUnnormalisedMode ? value : value / std::sqrt(bar.IndexSpan());
}

double CHaar1dElem::operator()(const CFunctionImp& owner, double x, int mode) const {
    return signedValue(owner, x, mode, nodeValue(owner, *this, 0));
}

std::vector<double> CHaar1dElem::BasisValues(const CFunctionImp& owner, double x, int mode) const {
    return {signedValue(owner, x, mode, 1.0)};
}

// --- linear ------------------------------------------------------------------------------------

std::unique_ptr<CFuncBaseElem> CLinear1dElem::Clone() const {
    return std::make_unique<CLinear1dElem>(*this);
}

double CLinear1dElem::operator()(const CFunctionImp& owner, double x, int /*mode*/) const {
    const CGeomBaseElem& bar = barOf(owner, *this);
    // t runs from 0 at the start to 1 at the end and is not clamped, so an x outside the bar
    // extends the line. On a bar from 2 to 6 with values 10 and 20, x = 3 gives t = 0.25 and the
    // value 12.5.
    const double t = (x - owner.PointCoordinate(bar.PointIndex(0))) / bar.Length(owner);
    return (1.0 - t) * nodeValue(owner, *this, 0) + t * nodeValue(owner, *this, 1);
}

}  // namespace qorv::math
