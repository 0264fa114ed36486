#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace qorv::algorithm {

// The peak-width table of a time-of-flight spectrum: odd widths 1, 3, 5, ... and the index
// range in which each applies. Index i gets the smallest width w with
// i <= floor(base + 2 * widthParameter * w), base = (c0 - timeDelay) / timeBase; peaks widen
// with flight time. The table is built on demand for the indices below a coverage and kept.
template <class Index>
class variableWidth {
  public:
    variableWidth(double c0, double timeDelay, double timeBase, double widthParameter);

    // Rebuilds the table for the indices below `coverage` (0 leaves it empty). When widths up to
    // kMaxWidth do not reach it: std::runtime_error "setWidths() reached maximum width."; the
    // table then holds the entries built so far and covers nothing, so the next request tries
    // again.
    void setWidths(Index coverage);

    // Takes the memory of `other`'s table for this empty table (nothing happens to a built one),
    // so that tables built one after another stop allocating; `other` is left empty. The
    // parameters of both stay.
    void adoptStorage(variableWidth&& other) {
        if (coverage_ != 0 || !widths_.empty()) {
            return;
        }
        for (auto [mine, theirs] :
             {std::pair{&starts_, &other.starts_}, std::pair{&ends_, &other.ends_},
              std::pair{&widths_, &other.widths_}}) {
            *mine = std::move(*theirs);
            mine->clear();
            theirs->clear();
        }
        other.coverage_ = 0;
    }

    Index coverage() const { return coverage_; }
    const std::vector<Index>& starts() const { return starts_; }
    const std::vector<Index>& ends() const { return ends_; }  // inclusive
    const std::vector<Index>& widths() const { return widths_; }

    double c0() const { return c0_; }
    double timeDelay() const { return timeDelay_; }
    double timeBase() const { return timeBase_; }
    double widthParameter() const { return widthParameter_; }

    static constexpr Index kMaxWidth = 201;

  private:
    double c0_;
    double timeDelay_;
    double timeBase_;
    double widthParameter_;
    Index coverage_ = 0;
    std::vector<Index> starts_;
    std::vector<Index> ends_;
    std::vector<Index> widths_;
};

extern template class variableWidth<std::uint64_t>;

}  // namespace qorv::algorithm
