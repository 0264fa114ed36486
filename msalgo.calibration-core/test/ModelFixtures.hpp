#pragma once

// Calibrations of the Travine, FTMS, linear, time-of-flight and QPX models built from real
// constants objects, and an independent long-double model of the QPX correction function.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/Transformation/CalibrationPolynomialQPX.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorFactory.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorQPX.hpp"

namespace qorv::calibration::testing {

// Realistic time-of-flight constants: flight times (in ps) of 20 to 130 microseconds for 100 to
// 4000 Da, an index step of 100 ps.
inline ICalibrationTransformatorPtr makeTofQuadratic(double c2 = 1e-3) {
    return Transformation::CalibrationTransformatorFactory().createTransformatorTof(
        2.0e4, 100.0, 1.5e4, 0.25, c2);
}

inline ICalibrationPolynomialQPXPtr makePolynomial(std::vector<double> coefficients,
                                                   double minMass = 100.0,
                                                   double maxMass = 3000.0) {
    const double c0 = coefficients.empty() ? 0.0 : coefficients[0];
    const double c2 = coefficients.size() > 2 ? coefficients[2] : 0.0;
    return boost::make_shared<Transformation::CalibrationPolynomialQPX>(coefficients, c0, c2,
                                                                        minMass, maxMass);
}

inline boost::shared_ptr<Transformation::CalibrationTransformatorQPX> makeQpx(
    const ICalibrationTransformatorPtr& base, std::vector<double> coefficients,
    double minMass = 100.0, double maxMass = 3000.0) {
    return boost::make_shared<Transformation::CalibrationTransformatorQPX>(
        base, makePolynomial(std::move(coefficients), minMass, maxMass));
}

// The correction function of a QPX polynomial computed independently in long double: the
// polynomial offset inside the range, a Gaussian-damped edge offset outside, with the width
// factor that keeps the function monotonic (e / (4 D^2) for the largest end offset D, at most 1).
class ReferenceCorrection {
  public:
    ReferenceCorrection(std::vector<double> coefficients, double minMass, double maxMass)
        : coefficients_(std::move(coefficients)), low_(minMass), high_(maxMass) {
        const long double lowOffset = offset(low_);
        const long double highOffset = offset(high_);
        const long double d = std::max(std::fabs(lowOffset), std::fabs(highOffset));
        width_ = d == 0 ? 1.0L : std::min(1.0L, std::exp(1.0L) / (4.0L * d * d));
    }

    long double widthFactor() const { return width_; }

    long double operator()(long double p) const {
        if (p >= low_ && p <= high_) {
            return p + offset(p);
        }
        const long double edge = p < low_ ? low_ : high_;
        const long double d = p - edge;
        return p + offset(edge) * std::exp(-width_ * d * d);
    }

    // The precise mass of a mass by bisection of the monotonic function, to long-double
    // resolution.
    long double inverse(long double mass) const {
        long double lo = mass - 100.0L;
        long double hi = mass + 100.0L;
        for (int i = 0; i < 200 && hi - lo > 0; ++i) {
            const long double mid = (lo + hi) / 2;
            if ((*this)(mid) < mass) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        return (lo + hi) / 2;
    }

  private:
    long double offset(long double p) const {
        long double value = 0;
        for (auto it = coefficients_.rbegin(); it != coefficients_.rend(); ++it) {
            value = value * p + *it;
        }
        return value;
    }

    std::vector<double> coefficients_;
    long double low_;
    long double high_;
    long double width_ = 1.0L;
};

// Little-endian readers of a byte blob.
inline double doubleAt(const std::vector<unsigned char>& blob, std::size_t offset) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) {
        bits = (bits << 8) | blob.at(offset + static_cast<std::size_t>(i));
    }
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline std::uint64_t unsignedAt(const std::vector<unsigned char>& blob, std::size_t offset,
                                int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | blob.at(offset + static_cast<std::size_t>(i));
    }
    return value;
}

inline std::int32_t int32At(const std::vector<unsigned char>& blob, std::size_t offset) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(unsignedAt(blob, offset, 4)));
}

}  // namespace qorv::calibration::testing
