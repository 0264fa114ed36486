#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cfunction/CFunctionImp.hpp"
#include "cfunction/PerThreadState.hpp"

namespace qorv::math {

// A function cut into bars between the sample points with one fixed-shape element per bar
// (constants or straight lines), or a Haar wavelet expansion of the data over 2^k intervals.
// Evaluation searches the bars from a per-thread hint.
class CFixedElementFunction final : public CFunctionImp {
  public:
    static constexpr std::uint32_t kKindConst = 1;
    static constexpr std::uint32_t kKindHaar = 2;
    static constexpr std::uint32_t kKindLinear = 3;

    explicit CFixedElementFunction(std::uint32_t kind) : kind_(kind) {}

    using CFunctionImp::Init;
    using CFunctionImp::operator();

    std::unique_ptr<CFunctionImp> Clone() const override;
    // Raises std::invalid_argument when y holds fewer values than x, and for Haar levels from
    // fewer than two x values.
    void Init(const std::vector<double>& x, const std::vector<double>& y, int& status) override;
    double operator()(double x, int mode) const override;
    std::uint32_t GetTypeId() const override { return kTypeFixedElementFunction; }

    std::uint32_t Kind() const { return kind_; }
    // Index in FuncElems() of the first element of each level, coarsest first, scaling last.
    const std::vector<std::uint32_t>& LevelStarts() const { return levelStarts_; }

  private:
    struct SearchState {
        std::uint32_t hint = 0;
        std::uint32_t initialised = 0;
        std::vector<std::uint32_t> levelHints;
    };

    CFixedElementFunction(const CFixedElementFunction&) = default;

    void buildBars(const std::vector<double>& x, const std::vector<double>& y);
    void buildHaarLevels(const std::vector<double>& x, const std::vector<double>& y);
    double barValue(double x, int mode, SearchState& state) const;
    double haarValue(double x, int mode, SearchState& state) const;
    bool elementContains(std::size_t element, double x) const;

    std::uint32_t kind_;
    std::vector<std::uint32_t> levelStarts_;
    PerThreadState<SearchState> state_;
};

}  // namespace qorv::math
