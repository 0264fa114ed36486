#pragma once

// Independent closed forms of the time-of-flight m/z calibrations of an MzCalibration row, in
// long double, for tests: the flight time of a mass, the fractional index of a mass, and the
// mass of a fractional index by bisection, with the temperature compensation of a frame.

#include <cmath>
#include <cstddef>
#include <vector>

#include "qorv/test/AcquisitionWriter.hpp"

namespace qorv::test {

// k = 1 + sum((T_row - T_frame) * dC) / 1e6.
inline long double compensationFactor(const TestMzCalibration& row, double frameT1,
                                      double frameT2) {
    const long double sum = (static_cast<long double>(row.t1) - frameT1) * row.dC1 +
                            (static_cast<long double>(row.t2) - frameT2) * row.dC2;
    return 1.0L + sum / 1e6L;
}

class TofReference {
  public:
    TofReference(const TestMzCalibration& row, double frameT1, double frameT2)
        : row_(row), k_(compensationFactor(row, frameT1, frameT2)) {}

    long double k() const { return k_; }

    // Model type 1 with C3 = C4 = 0 (TOF1): t = c0 + 1e6 sqrt(m / (c1 k)) + (c2 / k) m;
    // otherwise TOF2: t = c0 + sqrt(1e12 / (c1 k)) s + (c2 / k) s^2 + (c3 / k) s^3 with
    // s = sqrt(m + c4). Model type 2 always has a TOF1 base.
    long double time(long double mass) const {
        const long double c0 = c(0), c1 = c(1) * k_, c2 = c(2) / k_;
        if (row_.modelType == 2 || (c(3) == 0 && c(4) == 0)) {
            return c0 + 1e6L * std::sqrt(mass / c1) + c2 * mass;
        }
        const long double s = std::sqrt(mass + c(4));
        return c0 + std::sqrt(1e12L / c1) * s + c2 * s * s + c(3) / k_ * s * s * s;
    }

    // The QPX correction f(p) = p + sum(q_i p^i) (model type 2, masses inside its range).
    long double corrected(long double precise) const {
        if (row_.modelType != 2) {
            return precise;
        }
        const auto count = static_cast<std::size_t>(row_.coefficients.at(7));
        long double offset = 0, power = 1;
        for (std::size_t i = 0; i < count; ++i) {
            offset += row_.coefficients.at(8 + i) * power;
            power *= precise;
        }
        return precise + offset;
    }

    long double index(long double mass) const {
        return (time(corrected(mass)) - row_.delay) / row_.timebase;
    }

    // The mass of a fractional index: bisection of the increasing index(m) on [lo, hi].
    long double mass(long double index, long double lo = 1e-3L, long double hi = 1e5L) const {
        for (int i = 0; i < 200; ++i) {
            const long double mid = 0.5L * (lo + hi);
            (this->index(mid) < index ? lo : hi) = mid;
        }
        return 0.5L * (lo + hi);
    }

  private:
    long double c(std::size_t i) const {
        return i < row_.coefficients.size() ? row_.coefficients[i] : 0.0L;
    }

    TestMzCalibration row_;
    long double k_;
};

}  // namespace qorv::test
