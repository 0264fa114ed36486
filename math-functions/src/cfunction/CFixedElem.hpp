#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cfunction/CFuncBaseElem.hpp"

namespace qorv::math {

// Fixed-shape elements on the bars of a CFixedElementFunction. Their node indices point into the
// owner's y values.

// A constant: y[k] / sqrt(index span of the bar).
class CConst1dElem final : public CFuncBaseElem {
  public:
    CConst1dElem(std::uint32_t geomElemIndex, std::uint32_t node)
        : CFuncBaseElem(geomElemIndex, {node}) {}

    using CFuncBaseElem::operator();

    std::unique_ptr<CFuncBaseElem> Clone() const override;
    double operator()(const CFunctionImp& owner, double x, int mode) const override;
    std::uint32_t GetTypeId() const override { return ElemType::kConst1d; }

    // The normalised basis value 1 / sqrt(index span), as a one-entry vector.
    std::vector<double> BasisValues(const CFunctionImp& owner, double x, int mode) const;
};

// A Haar wavelet: +y[k] up to the bar's middle, -y[k] above it, divided by sqrt(index span)
// unless the mode is 2.
class CHaar1dElem final : public CFuncBaseElem {
  public:
    static constexpr int kUnnormalisedMode = 2;

    CHaar1dElem(std::uint32_t geomElemIndex, std::uint32_t node)
        : CFuncBaseElem(geomElemIndex, {node}) {}

    using CFuncBaseElem::operator();

    std::unique_ptr<CFuncBaseElem> Clone() const override;
    double operator()(const CFunctionImp& owner, double x, int mode) const override;
    std::uint32_t GetTypeId() const override { return ElemType::kHaar1d; }

    // The normalised basis value +-1 / sqrt(index span) (+-1 for mode 2), as a one-entry vector.
    std::vector<double> BasisValues(const CFunctionImp& owner, double x, int mode) const;

  private:
    double signedValue(const CFunctionImp& owner, double x, int mode, double magnitude) const;
};

// A straight line from y[k0] at the bar's start to y[k1] at its end.
class CLinear1dElem final : public CFuncBaseElem {
  public:
    CLinear1dElem(std::uint32_t geomElemIndex, std::uint32_t node0, std::uint32_t node1)
        : CFuncBaseElem(geomElemIndex, {node0, node1}) {}

    using CFuncBaseElem::operator();

    std::unique_ptr<CFuncBaseElem> Clone() const override;
    double operator()(const CFunctionImp& owner, double x, int mode) const override;
    std::uint32_t GetTypeId() const override { return ElemType::kLinear1d; }
};

}  // namespace qorv::math
