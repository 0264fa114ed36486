#pragma once

// A one-dimensional real function y = f(x) built from x and y values by a numbered strategy:
//   1 step, 2 linear, 3 cubic spline (y: values then second derivatives), 4 polynomial,
//   5 polynomial on [x0, x1] and the identity outside, 6 polynomial in x^b times x^(a*b) on
//   [x0, x1] continued by tangents (a, b from four options), 7 piecewise-linear bars,
//   8 Haar wavelet expansion, 9 correction polynomial on [x0, x1] continued by the identity plus
//   a Gaussian-damped edge correction, 10 Hermite cubics from given slopes (y: values, slopes,
//   optional floor), 11 the same with no piece below its smaller end value.
//
// Thread safety: one function may be evaluated and inverted by any number of threads at once;
// construction, Init, assignment and destruction need exclusive access.

#include <cstdint>
#include <memory>
#include <vector>

namespace qorv::math {

class CFunctionImp;

class CFunction {
  public:
    static constexpr std::uint32_t kStatusReady = 1;
    static constexpr std::uint32_t kStatusCreateFailed = 2100;
    static constexpr int kStatusConstructionFailed = 2101;

    // An empty function: ready, no implementation; evaluates to 0.0.
    CFunction();
    // Builds the function; status becomes 1. On failure status becomes 2101 and a
    // std::exception with the implementation's message is raised.
    CFunction(std::uint32_t strategy, const std::vector<double>& x, const std::vector<double>& y,
              int& status);
    CFunction(const CFunction& other);
    CFunction& operator=(const CFunction& other);
    CFunction(CFunction&& other) noexcept;
    CFunction& operator=(CFunction&& other) noexcept;
    virtual ~CFunction();

    // Replaces the implementation by a new one of the strategy, initialised from x, y and the
    // options; returns 1. A failure is raised as a std::exception with the same message, and
    // leaves the function without the old implementation.
    int Init(std::uint32_t strategy, const std::vector<double>& x, const std::vector<double>& y,
             const std::vector<int>& options);

    // The value at x (callers pass mode 1); 0.0 without an implementation.
    double operator()(double x, int mode) const;

    // Solves f(x) = y on [lo, hi] starting from the middle; ok tells whether it converged and
    // residual is f(x) - y. Without an implementation: 0.0, ok false, residual 0.0.
    double Inverse(double y, double lo, double hi, bool& ok, double& residual) const;

    // Creates and stores the implementation of the stored strategy number.
    CFunctionImp* GetStrategy();

    std::uint32_t GetStatus() const { return status; }
    std::uint32_t GetStrategyNumber() const { return strategy; }
    // The implementation, or nullptr.
    const CFunctionImp* GetImplementation() const { return implementation.get(); }

  private:
    std::uint32_t status = kStatusReady;
    std::unique_ptr<CFunctionImp> implementation;
    std::uint32_t strategy = 0;
};

}  // namespace qorv::math
