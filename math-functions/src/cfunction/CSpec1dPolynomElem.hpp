/*
 * Declares polynomial elements that share one coefficient store and differ in how they behave
 * outside their range. The base class supplies the polynomial, its derivative and the tolerant
 * range test; the derived classes add their range data and choose the continuation. Each concrete
 * class overrides Assign, Clone and GetTypeId together: the id decides whether Assign may take
 * over another element's data. Ranges are completed in the constructors and replaced as a whole by
 * Assign.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cfunction/CFuncBaseElem.hpp"

namespace qorv::math {

// Common part of the polynomial elements: P(u) = c0 + c1 u + ... + cN u^N from the y values
// (the zero polynomial when there are none).
class CSpec1dPolynomElemBase : public CFuncBaseElem {
  public:
    // Tolerance of the validity-range test.
    static constexpr double kRangeTolerance = 1e-10;

    using CFuncBaseElem::operator();

    // Refers to the element's own storage, so a later Assign changes what the caller sees.
    const std::vector<double>& Coefficients() const { return coefficients_; }
    // Counts stored coefficients rather than the highest nonzero one: {1, 0, 0} has degree 2.
    int Degree() const { return degree_; }

    // Ignores any validity range; the derived classes apply theirs before calling it.
    double Polynomial(double u) const;
    double PolynomialDerivative(double u) const;

  protected:
    CSpec1dPolynomElemBase(std::uint32_t geomElemIndex, const std::vector<double>& y);
    // Protected, so that Clone in a derived class can copy the whole element while outside code
    // cannot copy just this part.
    CSpec1dPolynomElemBase(const CSpec1dPolynomElemBase&) = default;
    CSpec1dPolynomElemBase& operator=(const CSpec1dPolynomElemBase&) = default;

    // Copies the polynomial alone; the caller assigns the common base part and its own range.
    void AssignPolynomial(const CSpec1dPolynomElemBase& other);

    // The bounds are inclusive and widened by an absolute tolerance, which disappears in rounding
    // for bounds of several million. NaN fails both comparisons and counts as outside.
    static bool Inside(double x, double lower, double upper) {
        return lower - kRangeTolerance <= x && x <= upper + kRangeTolerance;
    }

  private:
    // Never empty: without y values it holds a single 0.
    std::vector<double> coefficients_;
    // Kept equal to coefficients_.size() - 1, hence at least 0.
    int degree_;
};

// P(x) everywhere.
class CSpec1dIntPolynomElemXAll final : public CSpec1dPolynomElemBase {
  public:
    CSpec1dIntPolynomElemXAll(std::uint32_t geomElemIndex, const std::vector<double>& y)
        : CSpec1dPolynomElemBase(geomElemIndex, y) {}

    using CSpec1dPolynomElemBase::operator();

    void Assign(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    void operator()(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                    int mode) const override;
    double operator()(const CFunctionImp& owner, double x, int mode) const override;
    double Derivative(const CFunctionImp& owner, double x, int mode) const override;
    std::uint32_t GetTypeId() const override { return ElemType::kSpec1dIntPolynomXAll; }
};

// P(x) on [lower, upper], the identity outside.
class CSpec1dIntPolynomElemXCopyExt final : public CSpec1dPolynomElemBase {
  public:
    // Fewer than two x entries select the whole line. The bounds are not sorted, so a clearly
    // reversed pair leaves no x inside and the element acts as the identity.
    CSpec1dIntPolynomElemXCopyExt(std::uint32_t geomElemIndex, const std::vector<double>& x,
                                  const std::vector<double>& y);

    using CSpec1dPolynomElemBase::operator();

    void Assign(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    void operator()(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                    int mode) const override;
    double operator()(const CFunctionImp& owner, double x, int mode) const override;
    double Derivative(const CFunctionImp& owner, double x, int mode) const override;
    std::uint32_t GetTypeId() const override { return ElemType::kSpec1dIntPolynomXCopyExt; }

    const std::vector<double>& Range() const { return range_; }

  private:
    // Shared by the scalar and vector calls so that they cannot drift apart.
    double value(double x) const;

    // Holds at least two entries, of which the first two are used as bounds.
    std::vector<double> range_;
};

// x^(a*b) * P(x^b) on [lower, upper] (c0 at x <= 0), continued by the tangent at the nearer edge.
class CSpec1dRealPolynomElemXDerivExt final : public CSpec1dPolynomElemBase {
  public:
    static constexpr double kDefaultLower = 1e-10;
    static constexpr double kDefaultUpper = 1.0;

    CSpec1dRealPolynomElemXDerivExt(std::uint32_t geomElemIndex, const std::vector<double>& x,
                                    const std::vector<double>& y, double a, double b);

    using CSpec1dPolynomElemBase::operator();

    void Assign(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    double operator()(const CFunctionImp& owner, double x, int mode) const override;
    double Derivative(const CFunctionImp& owner, double x, int mode) const override;
    std::uint32_t GetTypeId() const override { return ElemType::kSpec1dRealPolynomXDerivExt; }

    // Gives the bounds in use, after clipping to 0 and sorting, which may differ from those passed
    // in.
    const std::vector<double>& Range() const { return range_; }
    double ExponentA() const { return a_; }
    double ExponentB() const { return b_; }

  private:
    // Meant for x outside the range: there the ascending order makes the result the nearer edge.
    double edge(double x) const { return range_[0] >= x ? range_[0] : range_[1]; }
    double insideValue(double x) const;
    double insideDerivative(double x) const;

    std::vector<double> range_;
    double a_;
    double b_;
};

// The correction polynomial P(x) on [a, b]; outside, x plus the edge's correction P(e) - e,
// damped by exp(-w (x - e)^2). Parameters (a, b, w) come from x.
class CSpec1dIntPolynomElemQPXExt final : public CSpec1dPolynomElemBase {
  public:
    static constexpr double kDefaultWidthFactor = 1.0;

    CSpec1dIntPolynomElemQPXExt(std::uint32_t geomElemIndex, const std::vector<double>& x,
                                const std::vector<double>& y);

    using CSpec1dPolynomElemBase::operator();

    void Assign(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    void operator()(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                    int mode) const override;
    double operator()(const CFunctionImp& owner, double x, int mode) const override;
    double Derivative(const CFunctionImp& owner, double x, int mode) const override;
    std::uint32_t GetTypeId() const override { return ElemType::kSpec1dIntPolynomQPXExt; }

    // Needs no owner or mode; the scalar operator() forwards here.
    virtual double ValueAt(double x) const;
    virtual double DerivativeAt(double x) const;

    const std::vector<double>& Parameters() const { return parameters_; }

  private:
    // With reversed bounds (5, 2) this picks 5 for x = 3 and 2 for x = 6, so the order of the
    // parameters matters.
    double edge(double x) const { return parameters_[0] > x ? parameters_[0] : parameters_[1]; }
    double continuation(double x, double e, double edgeValue) const;

    // At least three entries after construction; further ones are kept but not read.
    std::vector<double> parameters_;
};

}  // namespace qorv::math
