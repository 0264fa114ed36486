/*
 * Evaluates step and linear functions over a table of knots and values. The shared base finds
 * where x lies relative to the knots, and the derived ValueIn turns that position into a number. A
 * single x starts its search from a remembered hint, while a batch carries the interval from one
 * point to the next, which suits ascending x. Outside the knots both kinds continue with the
 * nearest end value.
 */
#include "cfunction/CSpec1dIntervalElem.hpp"

#include <stdexcept>

#include "qorv/diag/Raise.hpp"

namespace qorv::math {

CSpec1dIntervalElemBase::CSpec1dIntervalElemBase(std::uint32_t geomElemIndex,
                                                 const std::vector<double>& x,
                                                 const std::vector<double>& y)
    : CFuncBaseElem(geomElemIndex), knots_(x), values_(y) {
    // Every knot needs its value; fewer would be read past their end.
    if (y.size() < x.size()) {
        QORV_RAISE_TRACED(
            std::invalid_argument("not initialized correctly, yValues.size() < xValues.size()"));
    }
}

void CSpec1dIntervalElemBase::AssignKnots(const CSpec1dIntervalElemBase& other) {
    knots_ = other.knots_;
    values_ = other.values_;
}

// On entry interval is the place to start looking, on return the place where the search stopped.
// It is a valid interval index only when the result is Inside, so callers must check the result
// first.
CSpec1dIntervalElemBase::Where CSpec1dIntervalElemBase::Search(double x,
                                                               std::uint32_t& interval) const {
    const std::size_t n = knots_.size();
    // One knot forms no interval; answering Below makes the function constant at its first value.
    // It also keeps n - 2 from wrapping around.
    if (n < 2) {
        return Where::Below;
    }
    const std::size_t last = n - 2;
    int passes = 0;
    for (;;) {
        // Intervals are closed on the left and open on the right, so an inner knot belongs to the
        // interval it starts. Two equal neighbouring knots can never match, which keeps the width
        // used by ValueIn above zero.
        if (interval <= last && knots_[interval] <= x && x < knots_[interval + 1]) {
            return Where::Inside;
        }
        if (interval < last) {
            ++interval;
            continue;
        }
        if (x >= knots_[n - 1]) {
            return Where::Above;
        }
        if (x <= knots_[0]) {
            return Where::Below;
        }
        // x may lie left of the hint, so the walk restarts once from the front. With knots 0, 1,
        // 2, 3, hint 2 and x = 0.5, the first pass fails and the second finds interval 0. NaN
        // fails every comparison and ends as Nowhere after the second pass.
        interval = 0;
        if (++passes >= 2) {
            return Where::Nowhere;
        }
    }
}

double CSpec1dIntervalElemBase::operator()(const CFunctionImp& /*owner*/, double x,
                                           int /*mode*/) const {
    return SearchFromHint(
        x, [&](Where where, std::uint32_t interval) { return ValueIn(where, interval, x); });
}

void CSpec1dIntervalElemBase::operator()(const CFunctionImp& /*owner*/,
                                         const std::vector<double>& x, std::vector<double>& y,
                                         int /*mode*/) const {
    y.resize(x.size());
    // A local start position, so the batch search depends only on its own arguments and the knots.
    std::uint32_t interval = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const Where where = Search(x[i], interval);
        y[i] = ValueIn(where, interval, x[i]);
    }
}

void CSpec1dIntervalElemBase::GetXValues(const CFunctionImp& /*owner*/,
                                         std::vector<double>& out) const {
    out = knots_;
}

// --- step --------------------------------------------------------------------------------------

void CSpec1dConstElem::Assign(const CFuncBaseElem& other) {
    CFuncBaseElem::Assign(other);
    // Checked first because the downcast is valid only for the same type; otherwise the knots stay
    // as they are.
    if (other.GetTypeId() == GetTypeId()) {
        AssignKnots(static_cast<const CSpec1dConstElem&>(other));
    }
}

std::unique_ptr<CFuncBaseElem> CSpec1dConstElem::Clone() const {
    return std::make_unique<CSpec1dConstElem>(*this);
}

double CSpec1dConstElem::Derivative(const CFunctionImp& /*owner*/, double /*x*/,
                                    int /*mode*/) const {
    // The slope is reported as zero everywhere, at the jumps too.
    return 0.0;
}

double CSpec1dConstElem::ValueIn(Where where, std::uint32_t interval, double /*x*/) const {
    switch (where) {
        case Where::Inside:
            return Values()[interval];
        case Where::Above:
            // Indexed by the knot count, because the table may hold more values than knots.
            return Values()[Knots().size() - 1];
        case Where::Below:
            return Values()[0];
        case Where::Nowhere:
            break;
    }
    // Reached for Nowhere, so a NaN input gives 0.
    return 0.0;
}

// --- linear ------------------------------------------------------------------------------------

void CSpec1dLinearElem::Assign(const CFuncBaseElem& other) {
    CFuncBaseElem::Assign(other);
    if (other.GetTypeId() == GetTypeId()) {
        AssignKnots(static_cast<const CSpec1dLinearElem&>(other));
    }
}

std::unique_ptr<CFuncBaseElem> CSpec1dLinearElem::Clone() const {
    return std::make_unique<CSpec1dLinearElem>(*this);
}

double CSpec1dLinearElem::ValueIn(Where where, std::uint32_t interval, double x) const {
    const auto& knots = Knots();
    const auto& values = Values();
    switch (where) {
        case Where::Inside: {
            // Share of the way through the interval. Knots 2 and 4 with values 10 and 20 give t =
            // 0.5 at x = 3, and so 15.
            const double t = (x - knots[interval]) / (knots[interval + 1] - knots[interval]);
            return (1.0 - t) * values[interval] + t * values[interval + 1];
        }
        case Where::Above:
            return values[knots.size() - 1];
        case Where::Below:
            return values[0];
        case Where::Nowhere:
            break;
    }
    return 0.0;
}

double CSpec1dLinearElem::Derivative(const CFunctionImp& /*owner*/, double x, int /*mode*/) const {
    return SearchFromHint(x, [&](Where where, std::uint32_t i) {
        if (where != Where::Inside) {
            // Agrees with the constant continuation outside the knots.
            return 0.0;
        }
        // The slope of the piece: values 10 and 20 at knots 2 and 4 give 5.
        return (Values()[i + 1] - Values()[i]) / (Knots()[i + 1] - Knots()[i]);
    });
}

}  // namespace qorv::math
