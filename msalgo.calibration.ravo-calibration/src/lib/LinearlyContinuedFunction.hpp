#pragma once

#include <stdexcept>

#include "qorv/diag/Raise.hpp"

namespace qorv::math {

// A monotonic function f on [x0, x1], continued below x0 and above x1 as the straight lines
// through the ends with the given end slopes. F provides value(x) and inverse(y) on [x0, x1].
// Built complete or not at all; evaluation only reads.
template <class F>
class LinearlyContinuedFunction {
  public:
    // std::invalid_argument (located, traced): "x1 must be > x0.", "slopes must be non-zero and
    // have same sign.".
    LinearlyContinuedFunction(const F& function, double x0, double x1, double slope0, double slope1)
        : function_(function),
          x0_(x0),
          y0_(function.value(x0)),
          slope0_(slope0),
          x1_(x1),
          y1_(function.value(x1)),
          slope1_(slope1) {
        if (!(x1_ > x0_)) {
            QORV_RAISE_TRACED(std::invalid_argument("x1 must be > x0."));
        }
        if (!(slope0_ * slope1_ > 0)) {
            QORV_RAISE_TRACED(std::invalid_argument("slopes must be non-zero and have same sign."));
        }
    }

    double value(double x) const {
        if (x <= x0_) {
            return y0_ + (x - x0_) * slope0_;
        }
        if (x >= x1_) {
            return y1_ + (x - x1_) * slope1_;
        }
        return function_.value(x);
    }

    // The x of value y: on the line below x0, on the line above x1, else F's inverse.
    double inverse(double y) const {
        if ((slope0_ >= 0 && y <= y0_) || (slope0_ <= 0 && y >= y0_)) {
            return (y - y0_) / slope0_ + x0_;
        }
        if ((slope1_ >= 0 && y >= y1_) || (slope1_ <= 0 && y <= y1_)) {
            return (y - y1_) / slope1_ + x1_;
        }
        return function_.inverse(y);
    }

  private:
    F function_;
    double x0_;
    double y0_;
    double slope0_;
    double x1_;
    double y1_;
    double slope1_;
};

}  // namespace qorv::math
