#include "qorv/algorithm/process-frames/algorithm/VariableWidth.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "qorv/diag/Raise.hpp"

namespace qorv::algorithm {

namespace {
// floor(x) as an index for x >= 0. Values at or beyond the index range (an infinite base from a
// zero time base, for instance) end at the largest index that still leaves room for a next
// start, instead of the undefined conversion.
template <class Index>
Index floorToIndex(double x) {
    constexpr Index largest = std::numeric_limits<Index>::max() - 1;
    constexpr double largestAsDouble = static_cast<double>(largest);
    const double floored = std::floor(x);
    return floored >= largestAsDouble ? largest : static_cast<Index>(floored);
}
}  // namespace

template <class Index>
variableWidth<Index>::variableWidth(double c0, double timeDelay, double timeBase,
                                    double widthParameter)
    : c0_(c0), timeDelay_(timeDelay), timeBase_(timeBase), widthParameter_(widthParameter) {}

template <class Index>
void variableWidth<Index>::setWidths(Index coverage) {
    coverage_ = 0;
    starts_.clear();
    ends_.clear();
    widths_.clear();
    if (coverage == 0) {
        return;
    }
    // Room for every odd width up to kMaxWidth at once, instead of growing step by step.
    const auto mostEntries = static_cast<std::size_t>(kMaxWidth / 2 + 1);
    starts_.reserve(mostEntries);
    ends_.reserve(mostEntries);
    widths_.reserve(mostEntries);
    const double base = (c0_ - timeDelay_) / timeBase_;
    Index start = 0;
    for (Index w = 1; w <= kMaxWidth; w += 2) {
        const double x = 2.0 * widthParameter_ * static_cast<double>(w) + base;
        // A NaN x (no usable time base) is not >= 0 and adds nothing.
        if (x >= 0.0) {
            const Index end = floorToIndex<Index>(x);
            if (end >= start) {
                starts_.push_back(start);
                ends_.push_back(end);
                widths_.push_back(w);
                start = end + 1;
            }
        }
        if (start >= coverage) {
            coverage_ = coverage;
            return;
        }
    }
    QORV_RAISE_TRACED(std::runtime_error("setWidths() reached maximum width."));
}

template class variableWidth<std::uint64_t>;

}  // namespace qorv::algorithm
