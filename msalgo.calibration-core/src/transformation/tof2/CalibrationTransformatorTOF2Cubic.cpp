/*
 * Provides the TOF2 model whose flight time is cubic in u = sqrt(m + c4), and works out the mass
 * range in which it can be used. usableMassRange intersects the monotonic ranges of the cubic and
 * of its quadratic truncation, derives a common time range and solves the cubic to get back to
 * masses. It then trims the ends until the round trip from mass to time and back is accurate
 * enough. The order matters, since each step starts from the range left by the one before.
 */
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Cubic.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <boost/pointer_cast.hpp>
#include <vigra/eigensystem.hxx>

#include "qorv/calibration/ICalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/MassRanges.hpp"
#include "qorv/calibration/Transformation/FindZeroInRange.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/logging/LogRecord.hpp"
#include "transformation/tof/TimeOfFlightTransformatorImpl.hpp"

namespace qorv::calibration::Transformation {

using CubicRawMass = RMShift<RMCubic<SquareRoot>>;
template class Transformator<CalibrationTransformatorTOF2Cubic, CubicRawMass, RILinear,
                             ConstantsSettingNoAction>;
template class TimeOfFlightTransformator<CalibrationTransformatorTOF2Cubic, CubicRawMass,
                                         detail::TOF2Family, 3>;

namespace {

constexpr const char* kLoggerName = "qorv.calibration_core.CalibrationTransformatorTOF2Cubic";
constexpr std::uint32_t kMaxRootSearchIterations = 1000;
constexpr double kEndMargin = 1.0;  // mass units cut from each end of the usable range
constexpr int kRootDigits = 16;
// More than the 17 digits that identify a double, so the logged constants can be read back
// exactly.
constexpr int kConstantsDigits = 20;

// Holds a reference, so it must be streamed within the expression that creates it.
struct PairText {
    const ICalibrationTransformator::MassRange& pair;
};

std::ostream& operator<<(std::ostream& out, const PairText& text) {
    return out << "[ " << text.pair.first << " / " << text.pair.second << " ]";
}

// Disjoint ranges come out reversed: [1, 5] and [7, 9] give 7 and 5. Callers must test for this.
ICalibrationTransformator::MassRange intersection(const ICalibrationTransformator::MassRange& a,
                                                  const ICalibrationTransformator::MassRange& b) {
    return {std::max(a.first, b.first), std::min(a.second, b.second)};
}

}  // namespace

CalibrationTransformatorTOF2Cubic::CalibrationTransformatorTOF2Cubic(
    ICalibrationConstantsFunctionalTOF2Ptr functional, ICalibrationConstantsPhysicalTOFPtr physical)
    : TimeOfFlightTransformator(std::move(functional), std::move(physical)),
      log_(logging::Logger::getLogger(kLoggerName)) {}

// The logger is fetched by name again; the rest is copied by the base class.
CalibrationTransformatorTOF2Cubic::CalibrationTransformatorTOF2Cubic(
    const CalibrationTransformatorTOF2Cubic& other)
    : TimeOfFlightTransformator(other), log_(logging::Logger::getLogger(kLoggerName)) {}

// Reads the constants afresh, so that exchanged ones take effect. b is derived from c1, which
// stays in the result for logging.
CalibrationTransformatorTOF2Cubic::Coefficients CalibrationTransformatorTOF2Cubic::coefficients()
    const {
    const auto tof2 =
        boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF2>(GetFunctionalConstants());
    if (!tof2) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "CalibrationTransformatorTOF2Cubic: the functional constants are not TOF2 constants"));
    }
    const double c1 = tof2->GetC1();
    return {tof2->GetC0(), c1,
            tof2->GetC2(), tof2->GetC3(),
            tof2->GetC4(), detail::firstOrderTimeCoefficient(c1)};
}

ICalibrationTransformator::MassRange CalibrationTransformatorTOF2Cubic::monotonicMassRange(
    double m0) const {
    return detail::monotonicTimeOfFlightRange(GetFunctionalConstants(), 3, m0);
}

// Solves c0 + b*u + c2*u^2 + c3*u^3 = t for u and returns u^2 - c4 if it lies in [low, high],
// otherwise the end nearer in time. Flight time must rise with mass over that range.
double CalibrationTransformatorTOF2Cubic::exactRawToMass(double t, double low, double high) const {
    const Coefficients c = coefficients();
    auto cubic = detail::timePolynomial({c.c0 - t, c.b, c.c2, c.c3});
    // Drops leading coefficients that are exactly zero, so c3 = 0 leaves a quadratic. With c2 = 0
    // as well the order is at most 1, which is refused.
    cubic.minimizeOrder(0.0);
    if (cubic.order() < 2) {
        QORV_RAISE_TRACED(
            std::runtime_error("Failed to determine roots of polynomial: order < 2."));
    }
    std::vector<std::complex<double>> roots;
    if (!vigra::linalg::polynomialRootsEigenvalueMethod(cubic, roots, true)) {
        QORV_RAISE_TRACED(
            std::runtime_error("Failed to determine roots of polynomial. Vigra returned error."));
    }
    std::vector<double> realRoots;
    for (const auto& root : roots) {
        if (root.imag() == 0.0) {
            realRoots.push_back(root.real());
        }
    }
    for (double u : realRoots) {
        const double mass = u * u - c.c4;
        // u is a square root, so negative roots are no solutions even if their square fits. With
        // c4 = 0 and the range [100, 900], the root -30 would give 900, but 20 gives the valid
        // mass 400.
        if (u >= 0.0 && low <= mass && mass <= high) {
            return mass;
        }
    }

    // Round-off has moved the time just outside the range: take the nearer end.
    QORV_LOG(log_, TRACE) << "Round-off handling; roots = " << [&] {
        std::ostringstream text;
        text << std::setprecision(kRootDigits);
        for (double u : realRoots) {
            text << u << ' ';
        }
        return text.str();
    }();
    const double tLow = MassToRaw(low);
    const double tHigh = MassToRaw(high);
    QORV_LOG(log_, TRACE) << std::setprecision(kConstantsDigits) << "- time = " << t << ", " << tLow
                          << ", " << tHigh;
    // The middle of the end times decides: with ends 100 and 200, a time of 99.9999 lies below 150
    // and selects low.
    const bool lower = (tHigh + tLow) * 0.5 > t;
    QORV_LOG(log_, TRACE) << "- choosing " << (lower ? "lower" : "upper") << " boundary.";
    return lower ? low : high;
}

ICalibrationTransformator::MassRange CalibrationTransformatorTOF2Cubic::getUsableMonotonicMassRange(
    double m0) const {
    QORV_LOG(log_, TRACE) << "getUsableMonotonicMassRange(" << m0 << ")";
    const Coefficients c = coefficients();
    const MassRange approx =
        monotonicPolyShiftedSqrtRange(detail::timePolynomial({c.c0, c.b, c.c2}), m0, c.c4);
    QORV_LOG(log_, TRACE) << "monotonic range approx = " << PairText{approx};
    const MassRange exact = monotonicMassRange(m0);
    MassRange range = intersection(approx, exact);
    QORV_LOG(log_, TRACE) << "       monotonic range = " << PairText{range};
    // Disjoint ranges, such as 7 and 5, shrink to the single point 7, which usableMassRange
    // recognises by its equal ends.
    if (range.second < range.first) {
        range.second = range.first;
    }
    return range;
}

ICalibrationTransformator::MassRange CalibrationTransformatorTOF2Cubic::getUsableMonotonicTimeRange(
    const MassRange& massRange) const {
    QORV_LOG(log_, TRACE) << "getUsableMonotonicTimeRange(" << massRange.first << ", "
                          << massRange.second << ")";
    const Coefficients c = coefficients();
    // The quadratic truncation in Horner form: c3 is left out, and mass + c4 must not be negative.
    const auto approximateTime = [&c](double mass) {
        const double u = std::sqrt(mass + c.c4);
        return (c.c2 * u + c.b) * u + c.c0;
    };
    const MassRange approx(approximateTime(massRange.first), approximateTime(massRange.second));
    QORV_LOG(log_, TRACE) << "     time range approx = " << PairText{approx};
    const MassRange exact(MassToRaw(massRange.first), MassToRaw(massRange.second));
    QORV_LOG(log_, TRACE) << "      time range exact = " << PairText{exact};
    const MassRange usable = intersection(approx, exact);
    QORV_LOG(log_, TRACE) << "     usable time range = " << PairText{usable};
    return usable;
}

ICalibrationTransformator::MassRange CalibrationTransformatorTOF2Cubic::usableMassRange(
    double massInside, double acceptableError) const {
    QORV_LOG(log_, TRACE) << "usableMassRange() for " <<
        [this] {
            const Coefficients c = coefficients();
            std::ostringstream text;
            text << std::setprecision(kConstantsDigits) << c.c0 << ' ' << c.c1 << ' ' << c.c2 << ' '
                 << c.c3 << ' ' << c.c4;
            return text.str();
        }()
                          << ", mass_inside = " << massInside
                          << ", acceptable_error = " << acceptableError;

    const MassRange monotonic = getUsableMonotonicMassRange(massInside);
    if (monotonic.first == monotonic.second) {
        return monotonic;
    }
    const MassRange times = getUsableMonotonicTimeRange(monotonic);
    // Negated so that NaN ends are refused too. Times that fall with mass also end here, because
    // their intersection is reversed.
    if (!(times.first < times.second)) {
        QORV_LOG(log_, WARN) << "Usable time ranges don't overlap. Bad quadratic approximation.";
        return {0.0, 0.0};
    }
    const double m1 = exactRawToMass(times.first, monotonic.first, monotonic.second);
    // An infinite time has no root to solve for. The largest double takes its place, and the
    // margin below vanishes in rounding there.
    const double m2 = std::isinf(times.second)
                          ? std::numeric_limits<double>::max()
                          : exactRawToMass(times.second, monotonic.first, monotonic.second);
    QORV_LOG(log_, TRACE) << PairText{MassRange(m1, m2)};

    double low = m1 + kEndMargin;
    double high = m2 - kEndMargin;
    // A range not wider than both margins collapses to its middle: 100 to 101.5 gives 101 and
    // 100.5, hence 100.75 for both ends.
    if (!(low < high)) {
        low = high = (m1 + m2) * 0.5;
    }
    // An acceptable error of 0 means that no round-trip limit is applied, not that an exact round
    // trip is demanded.
    if (low != high && acceptableError != 0.0) {
        // Positive where the error exceeds the limit. With a limit of 0.1, an error of 0.5 gives
        // 0.4 and one of 0.02 gives -0.08, so the zero marks where the limit is just met.
        const auto roundTripExcess = [this, acceptableError](double mass) {
            return std::abs(RawToMass(MassToRaw(mass)) - mass) - acceptableError;
        };
        // Both searches below use massInside as the end without excess; otherwise no sign change
        // would be enclosed.
        if (roundTripExcess(massInside) > 0.0) {
            QORV_RAISE_TRACED(std::runtime_error(
                "usableMassRange(): round-trip error at specified mass inside range already too "
                "large"));
        }
        if (roundTripExcess(low) > 0.0) {
            QORV_LOG(log_, TRACE) << "need to restrict left-hand end of allowed range";
            low = findZeroInRange(low, massInside, roundTripExcess, 0.0, kMaxRootSearchIterations);
        }
        if (roundTripExcess(high) > 0.0) {
            QORV_LOG(log_, TRACE) << "need to restrict right-hand end of allowed range";
            high =
                findZeroInRange(massInside, high, roundTripExcess, 0.0, kMaxRootSearchIterations);
        }
        QORV_LOG(log_, TRACE) << "Restricted round-trip error => "
                              << PairText{MassRange(low, high)};
    }
    return {low, high};
}

}  // namespace qorv::calibration::Transformation
