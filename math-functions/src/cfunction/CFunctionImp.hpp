#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cfunction/CFuncBaseElem.hpp"
#include "cfunction/CGeomElem.hpp"
#include "cfunction/CGeomPoint.hpp"

namespace qorv::math {

// The implementation behind a CFunction: owns the points, geometric elements and function
// elements that make up the function. Evaluation is const; it may run on several threads at once.
class CFunctionImp {
  public:
    static constexpr std::uint32_t kTypeElementFunction = 1;
    static constexpr std::uint32_t kTypeFixedElementFunction = 2;

    virtual ~CFunctionImp();
    CFunctionImp& operator=(const CFunctionImp&) = delete;

    virtual std::unique_ptr<CFunctionImp> Clone() const = 0;
    // Stores the options, then initialises from x and y.
    virtual void Init(const std::vector<double>& x, const std::vector<double>& y,
                      const std::vector<int>& options, int& status);
    virtual void Init(const std::vector<double>& x, const std::vector<double>& y, int& status) = 0;
    virtual double operator()(double x, int mode) const = 0;
    // y[i] = value at x[i] (mode 1) for i below the smaller size; y keeps its size.
    virtual void operator()(const std::vector<double>& x, std::vector<double>& y) const;
    virtual double Derivative(double x, int mode) const;
    // Newton iteration with a bisection fallback on [lo, hi]; status 1 when |residual| is
    // within 1e-10 * |y|.
    virtual double Inverse(double y, double start, double lo, double hi, int& status,
                           double& residual) const;
    virtual void Inverse(const std::vector<double>& y, std::vector<double>& x, double start,
                         double lo, double hi, std::vector<int>& status,
                         std::vector<double>& residual) const;
    virtual void GetXValues(std::vector<double>& out) const;
    virtual std::uint32_t GetTypeId() const = 0;

    const std::vector<std::unique_ptr<CGeomBasePoint>>& Points() const { return m_vPoints; }
    const std::vector<std::unique_ptr<CGeomBaseElem>>& GeomElems() const { return m_vGeomElems; }
    const std::vector<std::unique_ptr<CFuncBaseElem>>& FuncElems() const { return m_vFuncElems; }
    const std::vector<double>& YValues() const { return m_vYValues; }
    const std::vector<int>& Options() const { return m_vOptions; }
    std::uint32_t SearchMode() const { return m_nSearchMode; }

    // Coordinate of the owner's point i.
    double PointCoordinate(std::uint32_t i) const { return m_vPoints[i]->Coordinate(); }

  protected:
    CFunctionImp() = default;
    // Deep copy: clones every point and element.
    CFunctionImp(const CFunctionImp& other);

    std::uint32_t m_nSearchMode = 0;
    std::vector<int> m_vOptions;
    std::vector<std::unique_ptr<CGeomBasePoint>> m_vPoints;
    std::vector<std::unique_ptr<CGeomBaseElem>> m_vGeomElems;
    std::vector<std::unique_ptr<CFuncBaseElem>> m_vFuncElems;
    std::vector<double> m_vYValues;
};

}  // namespace qorv::math
