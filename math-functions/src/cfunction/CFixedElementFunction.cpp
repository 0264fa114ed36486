/*
 * Turns sample points into bars with one element each and evaluates by finding the bar that holds
 * x. Init either lays constants or lines between neighbouring points, or computes Haar
 * coefficients level by level plus one scaling constant over the whole range. The search mode
 * records which was built: 1 for plain bars, and the number of levels including scaling, hence at
 * least 2, for Haar. Evaluation reads that number to pick the search, and the search position
 * lives in per-thread state, so const calls do not share it.
 */
#include "cfunction/CFixedElementFunction.hpp"

#include <cmath>
#include <stdexcept>

#include "cfunction/CFixedElem.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::math {

namespace {

constexpr int kBasisMode = 1;
constexpr std::size_t kMinHaarPoints = 2;
constexpr int kMaxWraps = 2;

void checkValuesCoverPoints(const std::vector<double>& x, const std::vector<double>& y) {
    if (y.size() < x.size()) {
        QORV_RAISE_TRACED(
            std::invalid_argument("not initialized correctly, yValues.size() < xValues.size()"));
    }
}

std::uint32_t index32(std::size_t i) {
    return static_cast<std::uint32_t>(i);
}

}  // namespace

// The copy constructor is private, which rules out std::make_unique here.
std::unique_ptr<CFunctionImp> CFixedElementFunction::Clone() const {
    return std::unique_ptr<CFunctionImp>(new CFixedElementFunction(*this));
}

void CFixedElementFunction::Init(const std::vector<double>& x, const std::vector<double>& y,
                                 int& /*status*/) {
    // Both builders read y at each index of x without further checks, so this has to come first.
    // Extra y values are ignored.
    checkValuesCoverPoints(x, y);
    if (kind_ == kKindHaar) {
        buildHaarLevels(x, y);
    } else {
        buildBars(x, y);
    }
}

void CFixedElementFunction::buildBars(const std::vector<double>& x, const std::vector<double>& y) {
    if (x.empty()) {
        return;
    }
    m_nSearchMode = 1;
    for (double coordinate : x) {
        m_vPoints.push_back(std::make_unique<CGeomPoint1d>(coordinate));
    }
    m_vYValues.push_back(y[0]);
    // Bar i - 1 joins points i - 1 and i, so n points give n - 1 bars; a single point gives none
    // and evaluates to 0.0. A constant takes the value at its left point, leaving the last y
    // unused by that kind.
    for (std::size_t i = 1; i < x.size(); ++i) {
        const std::uint32_t bar = index32(m_vGeomElems.size());
        m_vGeomElems.push_back(
            std::make_unique<CBar1dElem>(std::vector<std::uint32_t>{index32(i - 1), index32(i)}));
        if (kind_ == kKindConst) {
            m_vFuncElems.push_back(std::make_unique<CConst1dElem>(bar, index32(i - 1)));
        } else {
            m_vFuncElems.push_back(
                std::make_unique<CLinear1dElem>(bar, index32(i - 1), index32(i)));
        }
        m_vYValues.push_back(y[i]);
    }
}

void CFixedElementFunction::buildHaarLevels(const std::vector<double>& x,
                                            const std::vector<double>& y) {
    const std::size_t n = x.size();
    if (n < kMinHaarPoints) {
        QORV_RAISE_TRACED(
            std::invalid_argument("not initialized correctly, Haar levels need two xValues"));
    }
    std::vector<double> X = x;
    std::vector<double> Y = y;
    // The smallest 2^k + 1 points that hold the data; the data is mirrored about its last point.
    const int k = static_cast<int>(std::log(static_cast<double>(n) - 1.5) / std::log(2.0) + 1.0);
    // Subtracting 1.5 keeps the logarithm away from whole numbers, where rounding could pick the
    // wrong k. For n = 5, log2(3.5) + 1 = 2.8 gives k = 2 and 5 points; for n = 6, log2(4.5) + 1 =
    // 3.2 gives k = 3 and 9 points.
    const std::size_t count = (std::size_t{1} << k) + 1;
    while (X.size() < count) {
        // With n = 4 the fifth point mirrors index 2: its x is 2 * X[3] - X[2] and its y is Y[2].
        // Fewer than n - 1 points are ever added, so m stays inside the original data.
        const std::size_t m = 2 * n - X.size() - 2;
        X.push_back(2.0 * X[n - 1] - X[m]);
        Y.push_back(Y[m]);
    }
    for (double coordinate : X) {
        m_vPoints.push_back(std::make_unique<CGeomPoint1d>(coordinate));
    }
    const std::size_t intervals = count - 1;
    m_nSearchMode = 0;

    // s is the width of a wavelet in intervals. It halves from the full range down to 1, and 1 / 2
    // = 0 ends the loop. Four intervals give 1, 2 and 4 wavelets.
    for (std::size_t s = intervals; s >= 1; s /= 2) {
        levelStarts_.push_back(index32(m_vFuncElems.size()));
        ++m_nSearchMode;
        for (std::size_t p = 0; p < count - s; p += s) {
            std::vector<std::uint32_t> points{index32(p), index32(p + s)};
            if (s >= 2) {
                points.push_back(index32(p + s / 2));
            }
            const std::uint32_t bar = index32(m_vGeomElems.size());
            // The bar must be stored before the coefficient is summed, because BasisValues looks
            // it up through the owner. The node index taken next is the slot that the coefficient
            // fills after the sum.
            m_vGeomElems.push_back(std::make_unique<CBar1dElem>(std::move(points)));
            auto element = std::make_unique<CHaar1dElem>(bar, index32(m_vYValues.size()));
            double coefficient = 0.0;
            for (std::size_t j = p; j < p + s; ++j) {
                // Sampling at the quarter points matters for s = 1, where the wavelet changes sign
                // inside the interval. For Y = 0 and 4, y1 = 1 and y3 = 3, so the coefficient is
                // 0.5 - 1.5 = -1. Added to the mean of 2, it gives 1 on the left half and 3 on the
                // right.
                const double q1 = X[j] + 0.25 * (X[j + 1] - X[j]);
                const double q3 = X[j] + 0.75 * (X[j + 1] - X[j]);
                const double y1 = Y[j] + 0.25 * (Y[j + 1] - Y[j]);
                const double y3 = Y[j] + 0.75 * (Y[j + 1] - Y[j]);
                coefficient += 0.5 * y1 * element->BasisValues(*this, q1, kBasisMode)[0] +
                               0.5 * y3 * element->BasisValues(*this, q3, kBasisMode)[0];
            }
            m_vFuncElems.push_back(std::move(element));
            m_vYValues.push_back(coefficient);
        }
    }

    levelStarts_.push_back(index32(m_vFuncElems.size()));
    ++m_nSearchMode;
    const std::uint32_t bar = index32(m_vGeomElems.size());
    m_vGeomElems.push_back(
        std::make_unique<CBar1dElem>(std::vector<std::uint32_t>{0, index32(intervals)}));
    m_vFuncElems.push_back(std::make_unique<CConst1dElem>(bar, index32(m_vYValues.size())));
    // This equals the basis value of the constant element over the whole range, so evaluation,
    // which divides by the same root, returns the mean of the interval averages.
    const double scale = 1.0 / std::sqrt(static_cast<double>(intervals));
    double coefficient = 0.0;
    for (std::size_t j = 0; j < intervals; ++j) {
        coefficient += (Y[j] + Y[j + 1]) / 2.0 * scale;
    }
    m_vYValues.push_back(coefficient);
}

bool CFixedElementFunction::elementContains(std::size_t element, double x) const {
    return m_vGeomElems[m_vFuncElems[element]->GeomElemIndex()]->Contains(*this, x) != 0;
}

double CFixedElementFunction::operator()(double x, int mode) const {
    return state_.with(
        [this] {
            // A fresh state starts each level at its first element.
            SearchState state;
            state.initialised = 1;
            state.levelHints = levelStarts_;
            return state;
        },
        [&](SearchState& state) {
            return m_nSearchMode > 1 ? haarValue(x, mode, state) : barValue(x, mode, state);
        });
}

// Tests the bars from the hint on, wrapping at most twice; the hint is left one past the bar
// that answered.
double CFixedElementFunction::barValue(double x, int mode, SearchState& state) const {
    const std::size_t bars = m_vFuncElems.size();
    if (bars == 0) {
        return 0.0;
    }
    std::size_t i = state.hint < bars ? state.hint : 0;
    int wraps = 0;
    for (;;) {
        const std::size_t tested = i;
        const bool hit = elementContains(tested, x);
        // The hint moves on before the hit is used, so a rising sequence of x that enters a new
        // bar each time finds it at the first test.
        if (++i == bars) {
            i = 0;
            ++wraps;
        }
        state.hint = index32(i);
        if (hit) {
            return (*m_vFuncElems[tested])(*this, x, mode);
        }
        // One wrap is not enough: a search starting at the last of 4 bars wraps after a single
        // test, and only the second wrap proves that the other bars were tried. An x in no bar
        // gives 0.0.
        if (wraps >= kMaxWraps) {
            return 0.0;
        }
    }
}

// One element per level, scaling level first; each level's search starts at its own hint.
double CFixedElementFunction::haarValue(double x, int mode, SearchState& state) const {
    const std::size_t levels = levelStarts_.size();
    if (state.levelHints.size() != levels) {
        state.levelHints = levelStarts_;
    }
    double sum = 0.0;
    for (std::size_t level = levels; level-- > 0;) {
        const std::size_t first = levelStarts_[level];
        // The scaling level comes last and has no following start to subtract, but it holds
        // exactly one element.
        const std::size_t count = level + 1 < levels ? levelStarts_[level + 1] - first : 1;
        std::size_t j = state.levelHints[level];
        if (j < first || j >= first + count) {
            j = first;
        }
        int wraps = 0;
        while (!elementContains(j, x)) {
            if (++j == first + count) {
                j = first;
                if (++wraps >= kMaxWraps) {
                    break;
                }
            }
        }
        // Unlike the plain bar search, the hint stays on the element that matched, so nearby x
        // values are found at once. After a failed search it is back at the level's first element.
        state.levelHints[level] = index32(j);
        // A level without a matching element adds nothing, so an x outside the whole range sums to
        // 0.0.
        if (wraps < kMaxWraps) {
            sum += (*m_vFuncElems[j])(*this, x, mode);
        }
    }
    return sum;
}

}  // namespace qorv::math
