#include "qorv/calibration/Transformation/CalibrationTransformatorPSD.hpp"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/Clone.hpp"
#include "qorv/calibration/Functors/BatchTransformation.hpp"
#include "qorv/calibration/Functors/TransformFunctors.hpp"
#include "qorv/calibration/ICalibrationPolynomialPSDFAST.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"
#include "qorv/calibration/Transformation/IntegerIndex.hpp"
#include "qorv/diag/Raise.hpp"
#include "serialization/TextForm.hpp"
#include "transformation/serialization/TransformatorBlobSerialization.hpp"
#include "transformation/serialization/TransformatorSerializationHelpers.hpp"

namespace qorv::calibration::Transformation {

using ApparentMassToMassTransformFunctor =
    Functors::MemberTransformFunctor<CalibrationTransformatorPSD, double, double,
                                     &CalibrationTransformatorPSD::apparentMassToMass>;

namespace {

// The window reaches this far beyond the masses of the argument range.
constexpr double kWindowMargin = 0.001;
// A polynomial narrows the window only with URefFull above this.
constexpr double kMinimumURefFull = 1e-12;
// The narrowed window: [0.8 m, m] first, then each end moved by 0.05 m up to 4 times.
constexpr double kNarrowStart = 0.8;
constexpr double kNarrowStep = 0.05;
constexpr int kNarrowSteps = 4;
// The end slopes lean inward by this, so the continuation stays strictly monotonic.
constexpr double kSlopeLean = 1e-6;
// Apparent masses at or below this have value and slope 0 inside the window.
constexpr double kTinyApparentMass = 1e-32;
constexpr double kFlatSlope = 1e-18;
constexpr double kRelativeTolerance = 1e-10;
constexpr int kMaxNewtonSteps = 100;

bool sameStrictSign(double a, double b) {
    return (a < 0.0 && b < 0.0) || (a > 0.0 && b > 0.0);
}

ICalibrationPolynomialPSDPtr requirePolynomial(const ICalibrationPolynomialPSDPtr& polynomial) {
    if (!polynomial) {
        QORV_RAISE_TRACED(
            std::invalid_argument("CalibrationTransformatorPSD::SetPolynomial: no polynomial"));
    }
    return polynomial;
}

}  // namespace

// --- the polynomial in its window ---------------------------------------------------------------

double CalibrationTransformatorPSD::Shape::inside(double x) const {
    if (x < 0.0 || coefficients.empty()) {
        return 0.0;
    }
    const double s = std::sqrt(x);
    double result = coefficients.back();
    for (std::size_t k = coefficients.size() - 1; k-- > 0;) {
        result = s * result + coefficients[k];
    }
    return result;
}

// The end values come from the polynomial itself, never through mass() again: with an inverted
// window (minimum above maximum) each end lies outside the window and would recurse forever.
double CalibrationTransformatorPSD::Shape::mass(double x) const {
    if (x < minAppMass) {
        return inside(minAppMass) + (x - minAppMass) * lowDeriv;
    }
    if (x > maxAppMass) {
        return inside(maxAppMass) + (x - maxAppMass) * highDeriv;
    }
    return inside(x);
}

void CalibrationTransformatorPSD::Shape::valueAndSlope(double x, double& value,
                                                       double& slopeAt) const {
    if (x < minAppMass || x > maxAppMass) {
        value = mass(x);
        slopeAt = x < minAppMass ? lowDeriv : highDeriv;
        return;
    }
    value = 0.0;
    slopeAt = 0.0;
    if (x <= kTinyApparentMass || coefficients.empty()) {
        return;
    }
    const double s = std::sqrt(x);
    double power = 1.0;           // s^k
    double slopePower = 1.0 / s;  // s^(k-2), from k = 1
    value = coefficients[0];
    for (std::size_t k = 1; k < coefficients.size(); ++k) {
        power *= s;
        value += coefficients[k] * power;
        slopeAt += (static_cast<double>(k) * 0.5) * coefficients[k] * slopePower;
        slopePower *= s;
    }
}

double CalibrationTransformatorPSD::Shape::slope(double x) const {
    double value = 0.0;
    double slopeAt = 0.0;
    valueAndSlope(x, value, slopeAt);
    return slopeAt;
}

bool CalibrationTransformatorPSD::Shape::monotonic(double a, double b, double p) const {
    if (!(mass(b) > mass(a))) {
        return false;
    }
    // Integer apparent masses between the ends, compared as unsigned 32-bit values as the
    // format's tools do: a negative start counts as beyond every end.
    const std::int64_t high = truncateToInt32(b);
    const std::int64_t end = high == 0 ? 0 : high - 1;
    const std::int64_t start = truncateToInt32(a + 1.0);
    if (static_cast<std::uint32_t>(start) >= static_cast<std::uint32_t>(end)) {
        return true;
    }
    // An end below zero would, as an unsigned value, run the loop over the whole 32-bit range:
    // no integer masses are checked then. Otherwise the loop covers at most the window.
    for (std::int64_t i = start; end > 0 && i < end - 1; ++i) {
        const auto x = static_cast<double>(i);
        if (mass(x) > mass(x + 1.0)) {
            return false;
        }
    }
    return !(slope(p) < 0.0 || slope(a) < 0.0 || slope(b) < 0.0);
}

double CalibrationTransformatorPSD::Shape::solve(double target, double start,
                                                 bool newtonFirst) const {
    double lo = minAppMassValue;
    double hi = maxAppMassValue;
    const double tolerance = target * kRelativeTolerance;
    if (start < lo || start > hi) {
        start = (lo + hi) * 0.5;
    }
    double value = 0.0;
    double slopeAt = 0.0;
    const auto residualAt = [&](double x) {
        valueAndSlope(x, value, slopeAt);
        return value - target;
    };
    double rLo = residualAt(lo);
    double rHi = residualAt(hi);

    double x = start;
    if (newtonFirst) {
        double r = residualAt(x);
        double d = slopeAt;
        for (int steps = 1;; ++steps) {
            if (std::abs(r) <= tolerance) {
                return x;
            }
            const bool flat = !(std::abs(d) > kFlatSlope);
            x -= flat ? 0.0 : r / d;
            r = residualAt(x);
            d = slopeAt;
            if (flat || x <= lo || x >= hi || steps > kMaxNewtonSteps) {
                break;
            }
        }
    }
    if (rLo * rHi > 0.0) {
        return std::abs(rHi) > std::abs(rLo) ? lo : hi;
    }
    if (!newtonFirst) {
        const double middle = (lo + hi) * 0.5;
        const double rMiddle = mass(middle) - target;
        if (sameStrictSign(rLo, rMiddle)) {
            lo = middle;
            rLo = rMiddle;
        } else {
            hi = middle;
            rHi = rMiddle;
        }
    }
    x = (lo + hi) * 0.5;

    double r = residualAt(x);
    double d = slopeAt;
    for (int iteration = 0; std::abs(r) > tolerance && iteration < kMaxNewtonSteps; ++iteration) {
        x -= std::abs(d) > kFlatSlope ? r / d : 0.0;
        r = residualAt(x);
        d = slopeAt;
        if (x <= lo || x >= hi) {
            x = (lo + hi) * 0.5;
            r = residualAt(x);
            d = slopeAt;
        }
        if (rLo * rHi > 0.0) {
            x = std::abs(rLo) > std::abs(rHi) ? hi : lo;
            break;
        }
        if (sameStrictSign(rLo, r)) {
            lo = x;
            rLo = r;
        } else {
            hi = x;
            rHi = r;
        }
    }
    return x;
}

// --- the decorator -------------------------------------------------------------------------------

CalibrationTransformatorPSD::CalibrationTransformatorPSD(ICalibrationTransformatorPtr base,
                                                         ICalibrationPolynomialPSDPtr polynomial)
    : ForwardingDecorator(std::move(base)) {
    SetPolynomial(polynomial);
}

CalibrationTransformatorPSD::CalibrationTransformatorPSD(const CalibrationTransformatorPSD& other)
    : ForwardingDecorator(other),
      shape_(other.shape_),
      calibMode_(other.calibMode_),
      polynomial_(clone(other.polynomial_)) {}

std::unique_ptr<ICloneable> CalibrationTransformatorPSD::Clone() const {
    return std::make_unique<CalibrationTransformatorPSD>(*this);
}

void CalibrationTransformatorPSD::SetMeasurementModeInfo(
    const IMeasurementModeInfoPtr& /*modeInfo*/) {
    QORV_RAISE_TRACED(std::runtime_error(
        "CalibrationTransformatorPSD::SetMeasurementModeInfo: PSD transformator does not have "
        "measurement modes."));
}

bool CalibrationTransformatorPSD::IsEqual(ICalibrationTransformatorPtr other) const {
    if (!wrapsEqualCalibration(other)) {
        return false;
    }
    const auto* otherPsd = dynamic_cast<const ICalibrationTransformatorPSD*>(other.get());
    return otherPsd != nullptr && polynomial_->IsEqual(otherPsd->GetPolynomial());
}

// Every step works on a new shape, stored at the end: the evaluations of the window search use
// the window of the argument range and the end slopes in force before (those of the former
// polynomial), as the stored calibrations were built.
void CalibrationTransformatorPSD::SetPolynomial(const ICalibrationPolynomialPSDPtr& polynomial) {
    ICalibrationPolynomialPSDPtr stored = requirePolynomial(polynomial);
    Shape shape;
    shape.lowDeriv = shape_.lowDeriv;
    shape.highDeriv = shape_.highDeriv;
    shape.minIndex = stored->GetMinArg();
    shape.maxIndex = stored->GetMaxArg();
    shape.coefficients = stored->GetCoefficients();
    shape.minAppMass = decorated().DIndexToMass(shape.minIndex) - kWindowMargin;
    shape.maxAppMass = decorated().DIndexToMass(shape.maxIndex) + kWindowMargin;

    if (stored->GetURefFull() > kMinimumURefFull) {
        const double m = stored->GetParentMass();
        if (!shape.monotonic(shape.minAppMass, shape.maxAppMass, m) && shape.slope(m) > 0.0) {
            double lo = kNarrowStart * m;
            bool ok = shape.monotonic(lo, m, m);
            for (int step = 0; step < kNarrowSteps && ok; ++step) {
                lo -= kNarrowStep * m;
                ok = shape.monotonic(lo, m, m);
                if (!ok) {
                    lo += kNarrowStep * m;
                }
            }
            ok = shape.monotonic(lo, m, m);
            double hi = m;
            for (int step = 0; step < kNarrowSteps && ok; ++step) {
                hi += kNarrowStep * m;
                ok = shape.monotonic(lo, hi, m);
                if (!ok) {
                    hi -= kNarrowStep * m;
                }
            }
            shape.minAppMass = lo;
            shape.maxAppMass = hi;
        }
        shape.lowDeriv = shape.slope(shape.minAppMass) + kSlopeLean;
        shape.highDeriv = shape.slope(shape.maxAppMass) - kSlopeLean;
    }
    shape.minAppMassValue = std::abs(shape.minAppMass);
    shape.maxAppMassValue = std::abs(shape.maxAppMass);

    shape_ = std::move(shape);
    polynomial_ = std::move(stored);
}

double CalibrationTransformatorPSD::MassToApparentMass(double mass) const {
    return shape_.solve(mass, (shape_.minAppMass + shape_.maxAppMass) * 0.5, false);
}

void CalibrationTransformatorPSD::ApparentMassesToMasses(const std::vector<double>& apparentMasses,
                                                         std::vector<double>& masses) const {
    Functors::BatchTransformation(ApparentMassToMassTransformFunctor(this), apparentMasses, masses);
}

void CalibrationTransformatorPSD::MassesToApparentMasses(std::vector<double>& values) const {
    if (values.empty()) {
        return;
    }
    values[0] = MassToApparentMass(values[0]);
    for (std::size_t i = 1; i < values.size(); ++i) {
        values[i] = shape_.solve(values[i], values[i - 1], true);
    }
}

void CalibrationTransformatorPSD::MassesToApparentMasses(
    const std::vector<double>& masses, std::vector<double>& apparentMasses) const {
    if (&masses != &apparentMasses) {
        apparentMasses = masses;
    }
    MassesToApparentMasses(apparentMasses);
}

void CalibrationTransformatorPSD::MassToRaw(std::vector<double>& values) const {
    MassesToApparentMasses(values);
    decorated().MassToRaw(values);
}

void CalibrationTransformatorPSD::MassToRaw(const std::vector<double>& masses,
                                            std::vector<double>& raws) const {
    std::vector<double> apparent;
    MassesToApparentMasses(masses, apparent);
    decorated().MassToRaw(apparent, raws);
}

double CalibrationTransformatorPSD::MassToRaw(double mass) const {
    return decorated().MassToRaw(MassToApparentMass(mass));
}

void CalibrationTransformatorPSD::RawToMass(std::vector<double>& values) const {
    decorated().RawToMass(values);
    Functors::BatchTransformation(ApparentMassToMassTransformFunctor(this), values);
}

void CalibrationTransformatorPSD::RawToMass(const std::vector<double>& raws,
                                            std::vector<double>& masses) const {
    std::vector<double> apparent;
    decorated().RawToMass(raws, apparent);
    ApparentMassesToMasses(apparent, masses);
}

double CalibrationTransformatorPSD::RawToMass(double raw) const {
    return apparentMassToMass(decorated().RawToMass(raw));
}

void CalibrationTransformatorPSD::MassToIndex(const std::vector<double>& masses,
                                              std::vector<std::int32_t>& indices) const {
    std::vector<double> apparent;
    MassesToApparentMasses(masses, apparent);
    decorated().MassToIndex(apparent, indices);
}

std::int32_t CalibrationTransformatorPSD::MassToIndex(double mass) const {
    return decorated().MassToIndex(MassToApparentMass(mass));
}

void CalibrationTransformatorPSD::MassToDIndex(std::vector<double>& values) const {
    MassesToApparentMasses(values);
    decorated().MassToDIndex(values);
}

void CalibrationTransformatorPSD::MassToDIndex(const std::vector<double>& masses,
                                               std::vector<double>& dIndices) const {
    std::vector<double> apparent;
    MassesToApparentMasses(masses, apparent);
    decorated().MassToDIndex(apparent, dIndices);
}

double CalibrationTransformatorPSD::MassToDIndex(double mass) const {
    return decorated().MassToDIndex(MassToApparentMass(mass));
}

void CalibrationTransformatorPSD::DIndexToMass(std::vector<double>& values) const {
    decorated().DIndexToMass(values);
    Functors::BatchTransformation(ApparentMassToMassTransformFunctor(this), values);
}

void CalibrationTransformatorPSD::DIndexToMass(const std::vector<double>& dIndices,
                                               std::vector<double>& masses) const {
    std::vector<double> apparent;
    decorated().DIndexToMass(dIndices, apparent);
    ApparentMassesToMasses(apparent, masses);
}

double CalibrationTransformatorPSD::DIndexToMass(double dIndex) const {
    return apparentMassToMass(decorated().DIndexToMass(dIndex));
}

void CalibrationTransformatorPSD::IndexRangeToMass(std::int32_t first, std::int32_t last,
                                                   std::vector<double>& masses) const {
    std::vector<double> apparent;
    decorated().IndexRangeToMass(first, last, apparent);
    ApparentMassesToMasses(apparent, masses);
}

void CalibrationTransformatorPSD::IndexToMass(const std::vector<std::int32_t>& indices,
                                              std::vector<double>& masses) const {
    std::vector<double> apparent;
    decorated().IndexToMass(indices, apparent);
    ApparentMassesToMasses(apparent, masses);
}

double CalibrationTransformatorPSD::IndexToMass(std::int32_t index) const {
    return apparentMassToMass(decorated().IndexToMass(index));
}

ICalibrationTransformator::MassRange CalibrationTransformatorPSD::monotonicMassRange(
    double m0) const {
    return ICalibrationTransformator::monotonicMassRange(m0);
}

std::string CalibrationTransformatorPSD::ToString() const {
    std::ostringstream text;
    text << "CalibrationTransformatorPSD[ " << GetSerializationPraefix() << std::endl;
    text << '\t' << decorated().ToString();
    text << '\t' << polynomial_->ToString();
    text << "\tPolynomial coefficients[";
    text << detail::listDefault(shape_.coefficients, ",");
    text << "\t] " << std::endl;
    text << "\t calibMode = " << calibMode_ << std::endl;
    text << "\t minIndex = " << shape_.minIndex << ", maxIndex = " << shape_.maxIndex << std::endl;
    text << "\t minAppMass = " << shape_.minAppMass << ", maxAppMass = " << shape_.maxAppMass
         << std::endl;
    text << "\t minAppMassValue = " << shape_.minAppMassValue
         << ", maxAppMassValue = " << shape_.maxAppMassValue << std::endl;
    text << "\t dLowDeriv = " << shape_.lowDeriv << ", dHighDeriv = " << shape_.highDeriv
         << std::endl;
    text << "] " << std::endl;
    return text.str();
}

void CalibrationTransformatorPSD::SerializeToBlob(std::vector<unsigned char>& blob) const {
    SerializePSDTransformatorToBlob(*this, blob);
}

void CalibrationTransformatorPSD::SerializeDataToString(std::string& text) const {
    std::ostringstream head;
    head << GetSerializationPraefix() << ' ';
    SerializePraefixAndConstants(wrappedPointer(), head);
    std::string polynomialText;
    int mode = 0;
    if (dynamic_cast<const ICalibrationPolynomialPSDFAST*>(polynomial_.get()) != nullptr) {
        const auto* serialization =
            dynamic_cast<const ICalibrationSerializationConstants*>(polynomial_.get());
        if (serialization == nullptr) {
            QORV_RAISE_TRACED(std::invalid_argument(
                "CalibrationTransformatorPSD::SerializeDataToString: fastPolynomial is not of "
                "type ICalibrationSerializationConstantsPtr"));
        }
        serialization->Serialize(polynomialText);
        mode = ICalibrationPolynomialPSD::kModeSpcOcp;
    }
    head << mode << ' ';
    std::ostringstream tail;
    tail << calibMode_ << ' ';
    const std::string piece = head.str() + polynomialText + tail.str();
    text += piece + piece;
}

}  // namespace qorv::calibration::Transformation
