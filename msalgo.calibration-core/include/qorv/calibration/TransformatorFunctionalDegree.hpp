#pragma once

#include <cstdint>

namespace qorv::calibration {

// The polynomial degree of a model's raw-to-mass relation (1 linear, 2 quadratic, 3 cubic), set
// by the model's constructors.
class TransformatorFunctionalDegree {
  public:
    explicit TransformatorFunctionalDegree(std::int64_t degree) : functionalDegree_(degree) {}
    TransformatorFunctionalDegree(const TransformatorFunctionalDegree&) = default;
    TransformatorFunctionalDegree& operator=(const TransformatorFunctionalDegree&) = default;
    virtual ~TransformatorFunctionalDegree() = default;

    std::int64_t GetFunctionalDegree() const { return functionalDegree_; }

  private:
    std::int64_t functionalDegree_;
};

}  // namespace qorv::calibration
