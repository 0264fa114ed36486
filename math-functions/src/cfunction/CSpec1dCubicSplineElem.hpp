#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cfunction/CFuncBaseElem.hpp"

namespace qorv::math {

// Cubic spline through the knots with given second derivatives: y holds the n values, then the
// n second derivatives. The end pieces continue beyond the knots.
class CSpec1dCubicSplineElem final : public CFuncBaseElem {
  public:
    // Raises std::invalid_argument unless y holds exactly 2 n values.
    CSpec1dCubicSplineElem(std::uint32_t geomElemIndex, const std::vector<double>& x,
                           const std::vector<double>& y);

    using CFuncBaseElem::operator();

    void Assign(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    void operator()(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                    int mode) const override;
    double operator()(const CFunctionImp& owner, double x, int mode) const override;
    void GetXValues(const CFunctionImp& owner, std::vector<double>& out) const override;
    std::uint32_t GetTypeId() const override { return ElemType::kSpec1dCubicSpline; }

  private:
    std::vector<double> knots_;
    std::vector<double> values_;
    std::vector<double> secondDerivatives_;
};

}  // namespace qorv::math
