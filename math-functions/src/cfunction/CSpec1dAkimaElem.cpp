/*
 * Evaluates a piecewise curve from knots, values and slopes, and keeps the result from falling
 * below a floor. The constructor splits one packed y vector into these parts, and both evaluation
 * operators hand them to akima_ and then clamp what comes back. The Constraint template argument
 * is passed through unchanged, so the two variants share all of this code.
 */
#include "cfunction/CSpec1dAkimaElem.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "qorv/diag/Raise.hpp"

namespace qorv::math {

namespace {

// Number of n-sized blocks packed in y: the values, then the slopes.
constexpr std::size_t kBlocks = 2;

}  // namespace

template <std::uint32_t TypeId, int Constraint>
CSpec1dAkimaElemT<TypeId, Constraint>::CSpec1dAkimaElemT(std::uint32_t geomElemIndex,
                                                         const std::vector<double>& x,
                                                         const std::vector<double>& y)
    : CFuncBaseElem(geomElemIndex), floor_(std::numeric_limits<double>::min()), knots_(x) {
    const std::size_t n = x.size();
    // For 3 knots y must hold 6 entries, or 7 with a floor. The check has to come before the
    // iterators below, which would otherwise run past the end of y.
    if (y.size() != kBlocks * n && y.size() != kBlocks * n + 1) {
        QORV_RAISE_TRACED(std::invalid_argument("2*xValues.size() " + std::to_string(n) +
                                                " != yValues.size() " + std::to_string(y.size())));
    }
    // Start of block k. With n = 3, block(1) is at index 3 and block(2) at index 6, which is also
    // the end of the slopes.
    const auto block = [&](std::size_t k) {
        return y.begin() + static_cast<std::ptrdiff_t>(k * n);
    };
    values_.assign(block(0), block(1));
    slopes_.assign(block(1), block(2));
    if (y.size() == kBlocks * n + 1) {
        floor_ = y.back();
    }
}

template <std::uint32_t TypeId, int Constraint>
void CSpec1dAkimaElemT<TypeId, Constraint>::Assign(const CFuncBaseElem& other) {
    CFuncBaseElem::Assign(other);
    // The same type id means the same template instance, which makes the downcast valid. For other
    // types only the base part is taken over.
    if (other.GetTypeId() == GetTypeId()) {
        const auto& same = static_cast<const CSpec1dAkimaElemT&>(other);
        floor_ = same.floor_;
        knots_ = same.knots_;
        values_ = same.values_;
        slopes_ = same.slopes_;
    }
}

template <std::uint32_t TypeId, int Constraint>
std::unique_ptr<CFuncBaseElem> CSpec1dAkimaElemT<TypeId, Constraint>::Clone() const {
    return std::make_unique<CSpec1dAkimaElemT>(*this);
}

template <std::uint32_t TypeId, int Constraint>
double CSpec1dAkimaElemT<TypeId, Constraint>::operator()(const CFunctionImp& /*owner*/, double x,
                                                         int /*mode*/) const {
    double y = 0.0;
    double dy = 0.0;
    akima_.CalcInterpolation(x, y, dy, knots_, values_, slopes_, Constraint);
    // With the default floor a result of -0.2 becomes the smallest positive normal double, so the
    // value stays above zero. The argument order matters: std::max returns its first argument when
    // y is NaN, so NaN turns into the floor as well.
    return std::max(floor_, y);
}

template <std::uint32_t TypeId, int Constraint>
void CSpec1dAkimaElemT<TypeId, Constraint>::operator()(const CFunctionImp& /*owner*/,
                                                       const std::vector<double>& x,
                                                       std::vector<double>& y, int /*mode*/) const {
    // The slopes are a required output of the call and are dropped afterwards.
    std::vector<double> dy;
    akima_.CalcInterpolation(x, y, dy, knots_, values_, slopes_, Constraint);
    for (double& value : y) {
        value = std::max(floor_, value);
    }
}

template <std::uint32_t TypeId, int Constraint>
void CSpec1dAkimaElemT<TypeId, Constraint>::GetXValues(const CFunctionImp& /*owner*/,
                                                       std::vector<double>& out) const {
    out = knots_;
}

// The header declares these two instances extern, so they must be instantiated here; a further
// variant needs a line in both places.
template class CSpec1dAkimaElemT<ElemType::kSpec1dAkima, 0>;
template class CSpec1dAkimaElemT<ElemType::kSpec1dAkimaPosConstrained, 1>;

}  // namespace qorv::math
