#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cfunction/CFunctionImp.hpp"

namespace qorv::math {

// A function made of one function element spanning the whole data range [x0, x(n-1)]; every
// operation goes to that element.
class CSpec1dElementFunction final : public CFunctionImp {
  public:
    explicit CSpec1dElementFunction(std::uint32_t elementType) : elementType_(elementType) {}

    using CFunctionImp::Init;
    using CFunctionImp::Inverse;
    using CFunctionImp::operator();

    std::unique_ptr<CFunctionImp> Clone() const override;
    void Init(const std::vector<double>& x, const std::vector<double>& y, int& status) override;
    double operator()(double x, int mode) const override;
    void operator()(const std::vector<double>& x, std::vector<double>& y) const override;
    double Derivative(double x, int mode) const override;
    double Inverse(double y, double start, double lo, double hi, int& status,
                   double& residual) const override;
    void Inverse(const std::vector<double>& y, std::vector<double>& x, double start, double lo,
                 double hi, std::vector<int>& status, std::vector<double>& residual) const override;
    void GetXValues(std::vector<double>& out) const override;
    std::uint32_t GetTypeId() const override { return kTypeElementFunction; }

    std::uint32_t ElementType() const { return elementType_; }

    // Builds the points, the geometric element and the function element from x and y.
    void InitSpec1dElem(const std::vector<double>& x, const std::vector<double>& y);

  private:
    CSpec1dElementFunction(const CSpec1dElementFunction&) = default;

    const CFuncBaseElem& element() const;

    std::uint32_t elementType_;
};

}  // namespace qorv::math
