/*
 * Works out the mass interval on which a calibration can be used. One function turns the monotonic
 * range of a polynomial in the square root of the shifted mass into masses; the other pulls the
 * ends of a given range inwards until conversion works there in both directions.
 */
#include <cmath>
#include <limits>
#include <stdexcept>

#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/MassRanges.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/logging/LogRecord.hpp"
#include "qorv/math/polynomials.hpp"

namespace qorv::calibration {

namespace {

constexpr double kMinimumStep = 0.1;
constexpr double kRelativeStep = 1e-5;

// Just exceptions count as failure; the mass that comes back is not compared with `mass`.
bool failsRoundTrip(const ICalibrationTransformator& transformator, double mass) {
    try {
        transformator.RawToMass(transformator.MassToRaw(mass));
        return false;
    } catch (...) {
        return true;
    }
}

// Stepping from infinity would compute infinity minus infinity, which is NaN, so the walk starts
// at the largest finite double of the same sign.
double finiteEnd(double end) {
    if (std::isinf(end)) {
        return std::copysign(std::numeric_limits<double>::max(), end);
    }
    return end;
}

double step(double end) {
    return std::max(std::abs(end) * kRelativeStep, kMinimumStep);
}

}  // namespace

std::pair<double, double> monotonicPolyShiftedSqrtRange(const vigra::Polynomial<double>& polynomial,
                                                        double m0, double shift) {
    const auto log = logging::Logger::getLogger("qorv.calibration_core.monotonicPolySqrtRange");
    if (m0 + shift < 0.0) {
        QORV_RAISE_TRACED(
            std::runtime_error("Mass->time mapping not defined for specified value of 'm0'"));
    }
    const auto [lowX, highX] = math::monotonicPolyRange(polynomial, std::sqrt(m0 + shift));
    QORV_LOG(log, TRACE) << "Calculated monotonic x range is: [" << lowX << "," << highX << "]";
    // x is a square root and cannot be negative. With lowX = -2, highX = 10 and shift = 1 the
    // range is -1 to 99; squaring -2 would wrongly start it at 3.
    const double clampedLowX = std::max(lowX, 0.0);
    const std::pair<double, double> range(clampedLowX * clampedLowX - shift, highX * highX - shift);
    QORV_LOG(log, TRACE) << "Calculated monotonic mass range is: [" << range.first << ","
                         << range.second << "]";
    return range;
}

std::pair<double, double> narrowUsableMassRange(const ICalibrationTransformator& transformator,
                                                std::pair<double, double> range) {
    auto& [low, high] = range;
    if (low == high) {
        return range;
    }
    if (failsRoundTrip(transformator, low)) {
        low = finiteEnd(low);
        while (low != high && failsRoundTrip(transformator, low)) {
            // Clamping to the other end makes the two exactly equal when no tested mass works,
            // which ends the loop with an empty-width range.
            low = std::min(low + step(low), high);
        }
    }
    if (failsRoundTrip(transformator, high)) {
        high = finiteEnd(high);
        while (low != high && failsRoundTrip(transformator, high)) {
            high = std::max(high - step(high), low);
        }
    }
    return range;
}

}  // namespace qorv::calibration
