#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cfunction/CFuncBaseElem.hpp"
#include "cfunction/PerThreadState.hpp"

namespace qorv::math {

// Common part of the step and linear elements: knots x0 < ... < x(n-1) with values, and the
// interval search that starts from a hint (per thread for scalar calls, running for vectors).
class CSpec1dIntervalElemBase : public CFuncBaseElem {
  public:
    enum class Where { Inside, Above, Below, Nowhere };

    using CFuncBaseElem::operator();

    // Raises std::invalid_argument when y holds fewer values than x.
    CSpec1dIntervalElemBase(std::uint32_t geomElemIndex, const std::vector<double>& x,
                            const std::vector<double>& y);

    void operator()(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                    int mode) const override;
    double operator()(const CFunctionImp& owner, double x, int mode) const override;
    void GetXValues(const CFunctionImp& owner, std::vector<double>& out) const override;

    const std::vector<double>& Knots() const { return knots_; }
    const std::vector<double>& Values() const { return values_; }

    // Finds the interval [x_i, x_(i+1)) holding x, starting the search at `interval` (updated).
    Where Search(double x, std::uint32_t& interval) const;

  protected:
    CSpec1dIntervalElemBase(const CSpec1dIntervalElemBase&) = default;

    void AssignKnots(const CSpec1dIntervalElemBase& other);
    // Value for the outcome of a search that ended at `interval`.
    virtual double ValueIn(Where where, std::uint32_t interval, double x) const = 0;
    // Runs `use(where, interval)` after a search from this thread's hint.
    template <class Use>
    auto SearchFromHint(double x, const Use& use) const {
        return hint_.with([] { return std::uint32_t{0}; },
                          [&](std::uint32_t& interval) {
                              const Where where = Search(x, interval);
                              return use(where, interval);
                          });
    }

  private:
    std::vector<double> knots_;
    std::vector<double> values_;
    PerThreadState<std::uint32_t> hint_;
};

// Step function: y_i on [x_i, x_(i+1)), y_0 below, y_(n-1) above.
class CSpec1dConstElem final : public CSpec1dIntervalElemBase {
  public:
    using CSpec1dIntervalElemBase::CSpec1dIntervalElemBase;

    void Assign(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    double Derivative(const CFunctionImp& owner, double x, int mode) const override;
    std::uint32_t GetTypeId() const override { return ElemType::kSpec1dConst; }

  private:
    double ValueIn(Where where, std::uint32_t interval, double x) const override;
};

// Straight lines between the knots, y_0 below, y_(n-1) above.
class CSpec1dLinearElem final : public CSpec1dIntervalElemBase {
  public:
    using CSpec1dIntervalElemBase::CSpec1dIntervalElemBase;

    void Assign(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    double Derivative(const CFunctionImp& owner, double x, int mode) const override;
    std::uint32_t GetTypeId() const override { return ElemType::kSpec1dLinear; }

  private:
    double ValueIn(Where where, std::uint32_t interval, double x) const override;
};

}  // namespace qorv::math
