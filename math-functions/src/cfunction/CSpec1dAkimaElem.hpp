#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cfunction/CFuncBaseElem.hpp"
#include "splines/CAkima.hpp"

namespace qorv::math {

// Cubic Hermite pieces from given slopes: y holds the n values, the n slopes and optionally a
// floor below which no value falls (default: the smallest positive normal double).
// Constraint 0 (CSpec1dAkimaElem) or 1 (CSpec1dAkimaPosConstrainedElem).
template <std::uint32_t TypeId, int Constraint>
class CSpec1dAkimaElemT final : public CFuncBaseElem {
  public:
    // Raises std::invalid_argument unless y holds 2 n or 2 n + 1 values.
    CSpec1dAkimaElemT(std::uint32_t geomElemIndex, const std::vector<double>& x,
                      const std::vector<double>& y);

    using CFuncBaseElem::operator();

    void Assign(const CFuncBaseElem& other) override;
    std::unique_ptr<CFuncBaseElem> Clone() const override;
    void operator()(const CFunctionImp& owner, const std::vector<double>& x, std::vector<double>& y,
                    int mode) const override;
    double operator()(const CFunctionImp& owner, double x, int mode) const override;
    void GetXValues(const CFunctionImp& owner, std::vector<double>& out) const override;
    std::uint32_t GetTypeId() const override { return TypeId; }

    double Floor() const { return floor_; }

  private:
    double floor_;
    std::vector<double> knots_;
    std::vector<double> values_;
    std::vector<double> slopes_;
    CAkima akima_;
};

using CSpec1dAkimaElem = CSpec1dAkimaElemT<ElemType::kSpec1dAkima, 0>;
using CSpec1dAkimaPosConstrainedElem = CSpec1dAkimaElemT<ElemType::kSpec1dAkimaPosConstrained, 1>;

extern template class CSpec1dAkimaElemT<ElemType::kSpec1dAkima, 0>;
extern template class CSpec1dAkimaElemT<ElemType::kSpec1dAkimaPosConstrained, 1>;

}  // namespace qorv::math
