#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qorv::math {

class CFunctionImp;

// Type numbers of the function elements (GetTypeId).
namespace ElemType {
constexpr std::uint32_t kConst1d = 1;
constexpr std::uint32_t kHaar1d = 2;
constexpr std::uint32_t kLinear1d = 3;
constexpr std::uint32_t kSpec1dLinear = 4;
constexpr std::uint32_t kSpec1dConst = 5;
constexpr std::uint32_t kSpec1dCubicSpline = 6;
constexpr std::uint32_t kSpec1dIntPolynomXAll = 7;
constexpr std::uint32_t kSpec1dIntPolynomXCopyExt = 8;
constexpr std::uint32_t kSpec1dRealPolynomXDerivExt = 9;
constexpr std::uint32_t kSpec1dIntPolynomQPXExt = 10;
constexpr std::uint32_t kSpec1dAkima = 11;
constexpr std::uint32_t kSpec1dAkimaPosConstrained = 12;
}  // namespace ElemType

// The piece of a function that lives on one geometric element of its owner. Evaluation is const
// and safe from several threads at once.
class CFuncBaseElem {
  public:
    // Step of the central-difference derivative.
    static constexpr double kDerivativeStep = 1e-6;
    // Largest |f(x) - y| that the element inverse accepts as a solution.
    static constexpr double kInverseTolerance = 1e-6;
    static constexpr int kInverseBits = 53;
    static constexpr std::uintmax_t kInverseMaxIterations = 2600;

    explicit CFuncBaseElem(std::uint32_t geomElemIndex, std::vector<std::uint32_t> nodeIndices = {})
        : geomElemIndex_(geomElemIndex), nodeIndices_(std::move(nodeIndices)) {}
    virtual ~CFuncBaseElem() = default;

    // Copies the indices; derived classes copy their own data when the other has their type.
    virtual void Assign(const CFuncBaseElem& other);
    virtual std::unique_ptr<CFuncBaseElem> Clone() const = 0;
    // y is resized to x; y[i] = value at x[i].
    virtual void operator()(const CFunctionImp& owner, const std::vector<double>& x,
                            std::vector<double>& y, int mode) const;
    virtual double operator()(const CFunctionImp& owner, double x, int mode) const = 0;
    virtual double Derivative(const CFunctionImp& owner, double x, int mode) const;
    // Newton-Raphson solution of value(x) = y in [lo, hi]; status 1 when |residual| <= 1e-6 within
    // the iteration limit, else 0. Never raises.
    virtual double Inverse(const CFunctionImp& owner, double y, double start, double lo, double hi,
                           int& status, double& residual, int mode) const;
    // Each solution starts from the previous one.
    virtual void Inverse(const CFunctionImp& owner, const std::vector<double>& y,
                         std::vector<double>& x, double start, double lo, double hi,
                         std::vector<int>& status, std::vector<double>& residual, int mode) const;
    // The coordinates of the geometric element's points.
    virtual void GetXValues(const CFunctionImp& owner, std::vector<double>& out) const;
    virtual std::uint32_t GetTypeId() const = 0;

    std::uint32_t GeomElemIndex() const { return geomElemIndex_; }
    const std::vector<std::uint32_t>& NodeIndices() const { return nodeIndices_; }

  protected:
    CFuncBaseElem(const CFuncBaseElem&) = default;
    CFuncBaseElem& operator=(const CFuncBaseElem&) = default;

  private:
    std::uint32_t geomElemIndex_;
    std::vector<std::uint32_t> nodeIndices_;
};

}  // namespace qorv::math
