/*
 * Evaluates polynomials by Horner's scheme and continues them outside a validity range by the
 * identity, a straight line or a Gaussian-damped correction. Constructors first fill in missing
 * coefficients, ranges and widths, so evaluation can index these vectors without checking sizes. A
 * ranged element then tests Inside and takes either the polynomial or its continuation from an
 * edge. Derivative makes the same choice as the value, so both must change together. Evaluation is
 * const and keeps no search state between calls.
 */
#include "cfunction/CSpec1dPolynomElem.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qorv::math {

namespace {

// 2^1023: the half-width of the "whole line" range of elements given no range.
const double kWholeLine = std::ldexp(1.0, std::numeric_limits<double>::max_exponent - 1);

// Fewer than two entries count as no range, so a lone bound is dropped. Longer input is returned
// whole and unsorted: the Gaussian-damped element reads its width from the third entry.
std::vector<double> rangeOrWholeLine(const std::vector<double>& x) {
    if (x.size() < 2) {
        return {-kWholeLine, kWholeLine};
    }
    return x;
}

}  // namespace

// --- common polynomial -------------------------------------------------------------------------

CSpec1dPolynomElemBase::CSpec1dPolynomElemBase(std::uint32_t geomElemIndex,
                                               const std::vector<double>& y)
    : CFuncBaseElem(geomElemIndex),
      coefficients_(y.empty() ? std::vector<double>{0.0} : y),
      degree_(static_cast<int>(coefficients_.size()) - 1) {}

// The two members must travel together, because the Horner loops index coefficients_ up to
// degree_.
void CSpec1dPolynomElemBase::AssignPolynomial(const CSpec1dPolynomElemBase& other) {
    coefficients_ = other.coefficients_;
    degree_ = other.degree_;
}

// Horner's scheme from the highest coefficient down. For coefficients {-1, 0, 1} and u = 3 the
// value runs 1, 3, 8, which is 3^2 - 1.
double CSpec1dPolynomElemBase::Polynomial(double u) const {
    double value = 0.0;
    for (int k = degree_; k >= 0; --k) {
        value = value * u + coefficients_[k];
    }
    return value;
}

// The same scheme over k * c_k, stopping at k = 1 because c0 has no slope. For {-1, 0, 1} and u =
// 3 it runs 2, 6. A constant polynomial skips the loop and gives 0.
double CSpec1dPolynomElemBase::PolynomialDerivative(double u) const {
    double value = 0.0;
    for (int k = degree_; k >= 1; --k) {
        value = value * u + k * coefficients_[k];
    }
    return value;
}

// --- P(x) everywhere ---------------------------------------------------------------------------

void CSpec1dIntPolynomElemXAll::Assign(const CFuncBaseElem& other) {
    // The base part is assigned whatever the other element's type is; the polynomial follows only
    // when the types match.
    CFuncBaseElem::Assign(other);
    // The equal type id is what makes the static_cast below valid.
    if (other.GetTypeId() == GetTypeId()) {
        AssignPolynomial(static_cast<const CSpec1dIntPolynomElemXAll&>(other));
    }
}

std::unique_ptr<CFuncBaseElem> CSpec1dIntPolynomElemXAll::Clone() const {
    return std::make_unique<CSpec1dIntPolynomElemXAll>(*this);
}

void CSpec1dIntPolynomElemXAll::operator()(const CFunctionImp& /*owner*/,
                                           const std::vector<double>& x, std::vector<double>& y,
                                           int /*mode*/) const {
    // transform writes through y.begin() and does not grow y, so the size must be set first.
    y.resize(x.size());
    std::transform(x.begin(), x.end(), y.begin(), [this](double v) { return Polynomial(v); });
}

double CSpec1dIntPolynomElemXAll::operator()(const CFunctionImp& /*owner*/, double x,
                                             int /*mode*/) const {
    return Polynomial(x);
}

double CSpec1dIntPolynomElemXAll::Derivative(const CFunctionImp& /*owner*/, double x,
                                             int /*mode*/) const {
    return PolynomialDerivative(x);
}

// --- P(x) inside, identity outside -------------------------------------------------------------

CSpec1dIntPolynomElemXCopyExt::CSpec1dIntPolynomElemXCopyExt(std::uint32_t geomElemIndex,
                                                             const std::vector<double>& x,
                                                             const std::vector<double>& y)
    : CSpec1dPolynomElemBase(geomElemIndex, y), range_(rangeOrWholeLine(x)) {}

void CSpec1dIntPolynomElemXCopyExt::Assign(const CFuncBaseElem& other) {
    CFuncBaseElem::Assign(other);
    if (other.GetTypeId() == GetTypeId()) {
        const auto& same = static_cast<const CSpec1dIntPolynomElemXCopyExt&>(other);
        AssignPolynomial(same);
        // value and Derivative test against range_, so it has to change together with the
        // polynomial it limits.
        range_ = same.range_;
    }
}

std::unique_ptr<CFuncBaseElem> CSpec1dIntPolynomElemXCopyExt::Clone() const {
    return std::make_unique<CSpec1dIntPolynomElemXCopyExt>(*this);
}

// Nothing blends the two branches, so the value can jump at an edge. With range {10, 20} and
// coefficients {0.5, 1}, x = 15 gives 15.5 and x = 25 gives 25.
double CSpec1dIntPolynomElemXCopyExt::value(double x) const {
    return Inside(x, range_[0], range_[1]) ? Polynomial(x) : x;
}

void CSpec1dIntPolynomElemXCopyExt::operator()(const CFunctionImp& /*owner*/,
                                               const std::vector<double>& x, std::vector<double>& y,
                                               int /*mode*/) const {
    y.resize(x.size());
    std::transform(x.begin(), x.end(), y.begin(), [this](double v) { return value(v); });
}

double CSpec1dIntPolynomElemXCopyExt::operator()(const CFunctionImp& /*owner*/, double x,
                                                 int /*mode*/) const {
    return value(x);
}

double CSpec1dIntPolynomElemXCopyExt::Derivative(const CFunctionImp& /*owner*/, double x,
                                                 int /*mode*/) const {
    // The identity has slope 1; a jump at the edge does not show up in the derivative.
    return Inside(x, range_[0], range_[1]) ? PolynomialDerivative(x) : 1.0;
}

// --- x^(a b) P(x^b) with tangent continuation --------------------------------------------------

CSpec1dRealPolynomElemXDerivExt::CSpec1dRealPolynomElemXDerivExt(std::uint32_t geomElemIndex,
                                                                 const std::vector<double>& x,
                                                                 const std::vector<double>& y,
                                                                 double a, double b)
    : CSpec1dPolynomElemBase(geomElemIndex, y), range_{kDefaultLower, kDefaultUpper}, a_(a), b_(b) {
    // Exactly two entries are needed to replace the default range; any other count, three
    // included, leaves it in place.
    if (x.size() == 2) {
        const auto nonNegative = [](double v) { return v < 0.0 ? 0.0 : v; };
        // Negative bounds become 0 because insideValue takes real powers of x. The swap then
        // restores ascending order, which edge relies on: {2, -1} becomes {2, 0} and ends as {0,
        // 2}.
        range_ = {nonNegative(x[0]), nonNegative(x[1])};
        if (range_[1] < range_[0]) {
            std::swap(range_[0], range_[1]);
        }
    }
}

void CSpec1dRealPolynomElemXDerivExt::Assign(const CFuncBaseElem& other) {
    CFuncBaseElem::Assign(other);
    if (other.GetTypeId() == GetTypeId()) {
        const auto& same = static_cast<const CSpec1dRealPolynomElemXDerivExt&>(other);
        AssignPolynomial(same);
        range_ = same.range_;
        // The exponents belong to the same function as the coefficients and range, so a partial
        // copy would describe neither element.
        a_ = same.a_;
        b_ = same.b_;
    }
}

std::unique_ptr<CFuncBaseElem> CSpec1dRealPolynomElemXDerivExt::Clone() const {
    return std::make_unique<CSpec1dRealPolynomElemXDerivExt>(*this);
}

// Substituting u = x^b turns x^(a b) P(x^b) into u^a P(u). With a = 1, b = 0.5, coefficients {1,
// 2} and x = 4, u is 2 and the result is 2 * 5 = 10.
double CSpec1dRealPolynomElemXDerivExt::insideValue(double x) const {
    // With a lower bound of 0 the range tolerance still admits x down to -1e-10, where a
    // fractional power would be NaN. Such x, and 0 itself, get c0 without the power factor.
    if (x > 0.0) {
        const double u = std::pow(x, b_);
        return std::pow(u, a_) * Polynomial(u);
    }
    return Polynomial(0.0);
}

double CSpec1dRealPolynomElemXDerivExt::insideDerivative(double x) const {
    const double u = x > 0.0 ? std::pow(x, b_) : 0.0;
    const double s = x > 0.0 ? std::pow(x, a_ + b_ - 1.0) : 1.0;
    double sum = 0.0;
    for (int k = Degree(); k >= 1; --k) {
        sum = sum * u + (k * b_) * Coefficients()[k];
    }
    return s * sum;
}

double CSpec1dRealPolynomElemXDerivExt::operator()(const CFunctionImp& /*owner*/, double x,
                                                   int /*mode*/) const {
    if (Inside(x, range_[0], range_[1])) {
        return insideValue(x);
    }
    // The edge lies inside the (ascending) range, so its value and slope come from there.
    const double e = edge(x);
    // A straight line through the edge value. Evaluating at e rather than x keeps the powers
    // within the range, even for a negative x.
    return insideValue(e) + (x - e) * insideDerivative(e);
}

double CSpec1dRealPolynomElemXDerivExt::Derivative(const CFunctionImp& /*owner*/, double x,
                                                   int /*mode*/) const {
    // Outside the range the slope is constant and equals the factor used for the line in
    // operator(), so the two agree there.
    return insideDerivative(Inside(x, range_[0], range_[1]) ? x : edge(x));
}

// --- correction polynomial with Gaussian-damped continuation -----------------------------------

CSpec1dIntPolynomElemQPXExt::CSpec1dIntPolynomElemQPXExt(std::uint32_t geomElemIndex,
                                                         const std::vector<double>& x,
                                                         const std::vector<double>& y)
    : CSpec1dPolynomElemBase(geomElemIndex, y), parameters_(rangeOrWholeLine(x)) {
    // rangeOrWholeLine returns at least two entries, so one push_back is enough to make
    // parameters_[2] valid: {a, b} becomes {a, b, 1}.
    if (parameters_.size() < 3) {
        parameters_.push_back(kDefaultWidthFactor);
    }
}

void CSpec1dIntPolynomElemQPXExt::Assign(const CFuncBaseElem& other) {
    CFuncBaseElem::Assign(other);
    if (other.GetTypeId() == GetTypeId()) {
        const auto& same = static_cast<const CSpec1dIntPolynomElemQPXExt&>(other);
        AssignPolynomial(same);
        parameters_ = same.parameters_;
    }
}

std::unique_ptr<CFuncBaseElem> CSpec1dIntPolynomElemQPXExt::Clone() const {
    return std::make_unique<CSpec1dIntPolynomElemQPXExt>(*this);
}

// x plus the edge's correction, damped with the distance from the edge.
double CSpec1dIntPolynomElemQPXExt::continuation(double x, double e, double edgeValue) const {
    // At x = e the exponential is 1 and the result is edgeValue, so the curve joins without a
    // jump; for positive w it approaches x far away. With e = 10, edgeValue = 10.5, w = 1 and x =
    // 11 it gives 11 + 0.5 * exp(-1), about 11.184.
    const double d = x - e;
    return x + (edgeValue - e) * std::exp(-parameters_[2] * d * d);
}

// The edge value is P(e) itself: with a <= b that is the value there, and with a reversed range
// (edges outside their own range) it still needs no further continuation.
double CSpec1dIntPolynomElemQPXExt::ValueAt(double x) const {
    if (Inside(x, parameters_[0], parameters_[1])) {
        return Polynomial(x);
    }
    const double e = edge(x);
    return continuation(x, e, Polynomial(e));
}

double CSpec1dIntPolynomElemQPXExt::DerivativeAt(double x) const {
    if (Inside(x, parameters_[0], parameters_[1])) {
        return PolynomialDerivative(x);
    }
    // This is the derivative of continuation with P(e) held constant. It starts at slope 1 on the
    // edge, whatever slope the polynomial has there. For e = 10, P(e) = 10.5, w = 1 and x = 11 it
    // is 1 - exp(-1), about 0.632.
    const double e = edge(x);
    const double d = x - e;
    const double w = parameters_[2];
    return 1.0 - 2.0 * w * d * (Polynomial(e) - e) * std::exp(-w * d * d);
}

void CSpec1dIntPolynomElemQPXExt::operator()(const CFunctionImp& /*owner*/,
                                             const std::vector<double>& x, std::vector<double>& y,
                                             int /*mode*/) const {
    // Both edge values depend on the parameters alone, so they are computed once instead of for
    // every point outside.
    const double lowerEdgeValue = Polynomial(parameters_[0]);
    const double upperEdgeValue = Polynomial(parameters_[1]);
    y.resize(x.size());
    std::transform(x.begin(), x.end(), y.begin(), [&](double v) {
        if (Inside(v, parameters_[0], parameters_[1])) {
            return Polynomial(v);
        }
        // This test must stay the same as the one in edge, or vector and scalar calls would
        // continue from different edges.
        const bool below = parameters_[0] > v;
        return continuation(v, below ? parameters_[0] : parameters_[1],
                            below ? lowerEdgeValue : upperEdgeValue);
    });
}

double CSpec1dIntPolynomElemQPXExt::operator()(const CFunctionImp& /*owner*/, double x,
                                               int /*mode*/) const {
    return ValueAt(x);
}

double CSpec1dIntPolynomElemQPXExt::Derivative(const CFunctionImp& /*owner*/, double x,
                                               int /*mode*/) const {
    return DerivativeAt(x);
}

}  // namespace qorv::math
