#pragma once

#include <vector>

namespace qorv::math {

// Piecewise cubic Hermite interpolation from knot values and knot slopes. Stateless.
// Constraint: 0 none; positive: no piece below the smaller of its end values; negative: no piece
// above the larger one (the value is clipped and the slope becomes 0).
class CAkima {
  public:
    // Value y and first derivative dy at x. Raises std::invalid_argument when values and knots
    // differ in number.
    void CalcInterpolation(double x, double& y, double& dy, const std::vector<double>& knots,
                           const std::vector<double>& values, const std::vector<double>& slopes,
                           int constraint) const;
    // The same for every x[i]; y and dy are resized to x.
    void CalcInterpolation(const std::vector<double>& x, std::vector<double>& y,
                           std::vector<double>& dy, const std::vector<double>& knots,
                           const std::vector<double>& values, const std::vector<double>& slopes,
                           int constraint) const;
};

}  // namespace qorv::math
