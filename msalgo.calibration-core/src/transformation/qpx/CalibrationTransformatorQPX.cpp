/*
 * Wraps another calibration and adds a mass correction f, so that callers see precise masses while
 * the wrapped object works with uncorrected ones. Conversions that start from a mass first apply f
 * and then delegate; conversions that end in a mass delegate first and then apply the inverse of
 * f. SetPolynomial builds f from the coefficients and mass range of the polynomial and stores the
 * end offsets from which the inverse sizes its search window. While useQpx_ is off or no f exists,
 * both directions return their input unchanged.
 */
#include "qorv/calibration/Transformation/CalibrationTransformatorQPX.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <stdexcept>

#include <boost/make_shared.hpp>

#include "qorv/calibration/Clone.hpp"
#include "qorv/calibration/Functors/BatchTransformation.hpp"
#include "qorv/calibration/ICalibrationPolynomialQPX.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/math/CFunction.hpp"
#include "transformation/serialization/TransformatorBlobSerialization.hpp"

namespace qorv::calibration::Transformation {

namespace {

// Strategy of the correction function: polynomial on [minMass, maxMass], identity plus a
// Gaussian-damped edge correction outside.
constexpr std::uint32_t kCorrectionStrategy = 9;
constexpr int kEvaluate = 1;
// Width factor of the first function, which only measures the end offsets, and the cap of the
// final one: the edge correction never decays more slowly than exp(-(p - e)^2).
constexpr double kMaxWidthFactor = 1.0;
// The one-step correction p0 = 2m - f(m) is the precise mass when it leaves less than this;
// only otherwise is the window searched.
constexpr double kSingleStepTolerance = 1e-5;

constexpr const char* kNotInvertibleText = "qpx polynomial could not be inverted in a unique way";
constexpr const char* kPreciseToMassBatchText =
    "QPX transformation failed, most likely due to bad calibration constants";
constexpr const char* kBatchText =
    "a transformation failed, most likely due to bad calibration "
    "constants";

// Reached only from MassToPreciseMassImpl: applying f has no failure result, while its inverse may
// find no solution.
[[noreturn]] void raiseNotInvertible() {
    QORV_RAISE_TRACED(std::logic_error(kNotInvertibleText));
}

// A batch policy takes a plain function to call on failure, so each text needs its own function
// without arguments.
[[noreturn]] void raisePreciseToMassBatchFailure() {
    QORV_RAISE_TRACED(std::logic_error(kPreciseToMassBatchText));
}

[[noreturn]] void raiseBatchFailure() {
    QORV_RAISE_TRACED(std::logic_error(kBatchText));
}

// The correction batches: outside a parallel region every element is tried (a failed one is
// left as it was, 0 in a second vector) and one error reports any failure; inside one, the
// element's own error passes out at once.
constexpr Functors::BatchPolicy kPreciseToMassBatch{
    1, Functors::kBatchGrain, Functors::FailurePolicy::TryEvery, &raisePreciseToMassBatchFailure};
// Serves the in-place batches of both directions and the two-vector inverse; the two-vector batch
// that applies f has the policy above, with its own text.
constexpr Functors::BatchPolicy kCorrectionBatch{
    1, Functors::kBatchGrain, Functors::FailurePolicy::TryEvery, &raiseBatchFailure};

// x holds the lower mass, the upper mass and the width factor, in that order; y holds the
// coefficients from the constant term upwards.
boost::shared_ptr<const math::CFunction> makeCorrection(const std::vector<double>& x,
                                                        const std::vector<double>& y) {
    int status = 0;
    return boost::make_shared<const math::CFunction>(kCorrectionStrategy, x, y, status);
}

}  // namespace

// One direction of the correction for the batches: the raising form for serial loops and the
// reporting form for batches that catch failures (no error object, and no stack trace, per
// failed element).
class CalibrationTransformatorQPX::Correction {
  public:
    using result_type = double;

    // Keeps a reference, so the functor must not outlive the transformator; the batch methods
    // below create it as a temporary for a single call.
    Correction(const CalibrationTransformatorQPX& qpx, bool toPrecise)
        : qpx_(qpx), toPrecise_(toPrecise) {}

    double operator()(double value) const {
        return toPrecise_ ? qpx_.MassToPreciseMassImpl(value) : qpx_.PreciseMassToMassImpl(value);
    }

    // On false, result is left as it was, because tryMassToPreciseMass writes its output only on
    // success. The batch policy's promise about failed elements relies on this.
    bool tryConvert(double value, double& result) const {
        if (toPrecise_) {
            return qpx_.tryMassToPreciseMass(value, result);
        }
        // Applying f is a direct evaluation, so this direction reports success without a check.
        result = qpx_.PreciseMassToMassImpl(value);
        return true;
    }

  private:
    const CalibrationTransformatorQPX& qpx_;
    bool toPrecise_;
};

CalibrationTransformatorQPX::CalibrationTransformatorQPX(ICalibrationTransformatorPtr base,
                                                         ICalibrationPolynomialQPXPtr polynomial)
    : ForwardingDecorator(ICalibrationTransformatorPtr(clone(base))) {
    // Runs in the body because it needs useQpx_ initialised: the flag decides whether the end
    // offsets influence the width factor.
    SetPolynomial(polynomial);
}

CalibrationTransformatorQPX::CalibrationTransformatorQPX(const CalibrationTransformatorQPX& other)
    : ForwardingDecorator(other),
      minMass_(other.minMass_),
      maxMass_(other.maxMass_),
      lowOffset_(other.lowOffset_),
      highOffset_(other.highOffset_),
      correction_(other.correction_),
      useQpx_(other.useQpx_),
      searchWidth_(other.searchWidth_) {
    // Gives the copy its own polynomial and rebuilds f from it. The initialisers above still
    // matter: searchWidth_ is not set by SetPolynomial, useQpx_ is read by it, and with an empty
    // coefficient list it returns before touching the range and the offsets.
    SetPolynomial(other.polynomial_);
}

CalibrationTransformatorQPX::~CalibrationTransformatorQPX() = default;

std::unique_ptr<ICloneable> CalibrationTransformatorQPX::Clone() const {
    return std::make_unique<CalibrationTransformatorQPX>(*this);
}

bool CalibrationTransformatorQPX::IsEqual(ICalibrationTransformatorPtr other) const {
    // The wrapped calibrations are compared first, then the polynomials. An object that does not
    // offer the QPX interface is unequal even if it wraps the same calibration.
    if (!wrapsEqualCalibration(other)) {
        return false;
    }
    const auto* otherQpx = dynamic_cast<const ICalibrationTransformatorQPX*>(other.get());
    return otherQpx != nullptr && polynomial_->IsEqual(otherQpx->GetPolynomial());
}

void CalibrationTransformatorQPX::MassToRaw(std::vector<double>& values) const {
    PreciseMassesToMasses(values);
    decorated().MassToRaw(values);
}

void CalibrationTransformatorQPX::MassToRaw(const std::vector<double>& masses,
                                            std::vector<double>& raws) const {
    // The output vector doubles as the intermediate buffer: it first receives the uncorrected
    // masses and is then converted in place, so the input stays untouched.
    PreciseMassesToMasses(masses, raws);
    decorated().MassToRaw(raws);
}

double CalibrationTransformatorQPX::MassToRaw(double mass) const {
    return decorated().MassToRaw(PreciseMassToMassImpl(mass));
}

void CalibrationTransformatorQPX::RawToMass(std::vector<double>& values) const {
    // The order cannot be swapped: the inverse of f is defined on masses, and values holds masses
    // only after the wrapped call.
    decorated().RawToMass(values);
    MassesToPreciseMasses(values);
}

void CalibrationTransformatorQPX::RawToMass(const std::vector<double>& raws,
                                            std::vector<double>& masses) const {
    decorated().RawToMass(raws, masses);
    MassesToPreciseMasses(masses);
}

double CalibrationTransformatorQPX::RawToMass(double raw) const {
    return MassToPreciseMassImpl(decorated().RawToMass(raw));
}

void CalibrationTransformatorQPX::MassToIndex(const std::vector<double>& masses,
                                              std::vector<std::int32_t>& indices) const {
    // A separate buffer is needed here because the output holds integers and cannot carry the
    // uncorrected masses.
    std::vector<double> uncorrected;
    PreciseMassesToMasses(masses, uncorrected);
    decorated().MassToIndex(uncorrected, indices);
}

std::int32_t CalibrationTransformatorQPX::MassToIndex(double mass) const {
    return decorated().MassToIndex(PreciseMassToMassImpl(mass));
}

void CalibrationTransformatorQPX::MassToDIndex(std::vector<double>& values) const {
    PreciseMassesToMasses(values);
    decorated().MassToDIndex(values);
}

void CalibrationTransformatorQPX::MassToDIndex(const std::vector<double>& masses,
                                               std::vector<double>& dIndices) const {
    PreciseMassesToMasses(masses, dIndices);
    decorated().MassToDIndex(dIndices);
}

double CalibrationTransformatorQPX::MassToDIndex(double mass) const {
    return decorated().MassToDIndex(PreciseMassToMassImpl(mass));
}

void CalibrationTransformatorQPX::DIndexToMass(std::vector<double>& values) const {
    decorated().DIndexToMass(values);
    MassesToPreciseMasses(values);
}

void CalibrationTransformatorQPX::DIndexToMass(const std::vector<double>& dIndices,
                                               std::vector<double>& masses) const {
    decorated().DIndexToMass(dIndices, masses);
    MassesToPreciseMasses(masses);
}

double CalibrationTransformatorQPX::DIndexToMass(double dIndex) const {
    return MassToPreciseMassImpl(decorated().DIndexToMass(dIndex));
}

void CalibrationTransformatorQPX::IndexRangeToMass(std::int32_t first, std::int32_t last,
                                                   std::vector<double>& masses) const {
    decorated().IndexRangeToMass(first, last, masses);
    MassesToPreciseMasses(masses);
}

void CalibrationTransformatorQPX::IndexToMass(const std::vector<std::int32_t>& indices,
                                              std::vector<double>& masses) const {
    decorated().IndexToMass(indices, masses);
    MassesToPreciseMasses(masses);
}

double CalibrationTransformatorQPX::IndexToMass(std::int32_t index) const {
    return MassToPreciseMassImpl(decorated().IndexToMass(index));
}

ICalibrationTransformator::MassRange CalibrationTransformatorQPX::monotonicMassRange(
    double m0) const {
    // The qualified call runs the interface's own implementation on this object, so virtual
    // conversions it makes resolve to the corrected ones of this class.
    return ICalibrationTransformator::monotonicMassRange(m0);
}

std::string CalibrationTransformatorQPX::ToString() const {
    std::ostringstream text;
    text << "CalibrationTransformatorQPX[ " << GetSerializationPraefix()
         << ", useQpx = " << (useQpx_ ? "1" : "0") << '\n';
    text << decorated().ToString();
    if (polynomial_) {
        text << polynomial_->ToString();
    }
    text << "] \n";
    return text.str();
}

void CalibrationTransformatorQPX::SerializeToBlob(std::vector<unsigned char>& blob) const {
    ForwardingDecorator::SerializeToBlob(blob);
    SerializeQPXPolynomialToBlob(*this, blob);
}

ICalibrationPolynomialQPXPtr CalibrationTransformatorQPX::GetPolynomial() const {
    // Returns a copy, because correction_ is derived from polynomial_ and a change made through a
    // shared pointer would leave the two out of step. A new polynomial has to go through
    // SetPolynomial.
    return ICalibrationPolynomialQPXPtr(clone(polynomial_));
}

void CalibrationTransformatorQPX::SetPolynomial(const ICalibrationPolynomialQPXPtr& polynomial) {
    ICalibrationPolynomialQPXPtr stored(clone(polynomial));
    // A local copy of the coefficients: the identity term added below goes into f only, and the
    // stored polynomial keeps the pure correction.
    std::vector<double> y = stored->GetCoefficients();
    if (y.empty()) {
        // No coefficients, no correction: an earlier one must not survive the new polynomial.
        polynomial_ = std::move(stored);
        correction_.reset();
        return;
    }
    const double minMass = stored->GetMinMass();
    const double maxMass = stored->GetMaxMass();
    // The function's polynomial is p plus the correction polynomial.
    if (y.size() == 1) {
        // A lone constant has no linear term to raise, so one is appended: {0.01} becomes {0.01,
        // 1}, which is f(p) = p + 0.01, while {0.01, 0.002} becomes {0.01, 1.002}.
        y.push_back(1.0);
    } else {
        y[1] += 1.0;
    }
    std::vector<double> x{minMass, maxMass, kMaxWidthFactor};
    const auto measuring = makeCorrection(x, y);

    // The width factor keeps f monotonic outside the range: with D the largest end offset in
    // magnitude, w = e / (4 D^2) bounds |f' - 1| by 1/sqrt(2) there. Magnitudes, because a
    // negative end offset needs the same damping as a positive one.
    double lowOffset = 0.0;
    double highOffset = 0.0;
    // With the correction switched off both offsets stay 0, and the width factor then ends at its
    // cap.
    if (useQpx_) {
        lowOffset = (*measuring)(minMass, kEvaluate) - minMass;
        highOffset = (*measuring)(maxMass, kEvaluate) - maxMass;
    }
    const double offset = std::abs(highOffset) > std::abs(lowOffset) ? highOffset : lowOffset;
    // An offset of 2 gives about 0.17. An offset of 0.5 gives about 2.72, which the cap lowers to
    // 1; the cap applies below an offset of about 0.82. A zero offset divides to infinity, and the
    // negated comparison sends that, as well as NaN, to the cap.
    double widthFactor = std::exp(1.0) * 0.25 / (offset * offset);
    if (!(widthFactor < kMaxWidthFactor)) {
        widthFactor = kMaxWidthFactor;
    }
    x[2] = widthFactor;
    // Both functions are built before the first member is assigned, so an exception while building
    // them leaves the former polynomial and correction in place.
    auto correction = makeCorrection(x, y);

    polynomial_ = std::move(stored);
    minMass_ = minMass;
    maxMass_ = maxMass;
    // Measured again on the final function and, unlike the first measurement, regardless of
    // useQpx_. The signs are kept; tryMassToPreciseMass takes the magnitudes.
    lowOffset_ = (*correction)(minMass, kEvaluate) - minMass;
    highOffset_ = (*correction)(maxMass, kEvaluate) - maxMass;
    correction_ = std::move(correction);
}

double CalibrationTransformatorQPX::PreciseMassToMassImpl(double preciseMass) const {
    if (!useQpx_ || !correction_) {
        return preciseMass;
    }
    return (*correction_)(preciseMass, kEvaluate);
}

double CalibrationTransformatorQPX::MassToPreciseMassImpl(double mass) const {
    double precise = mass;
    if (!tryMassToPreciseMass(mass, precise)) {
        raiseNotInvertible();
    }
    return precise;
}

// Solves f(p) = mass for p, first by one correction step and then by a bounded search. Returns
// false instead of throwing, and precise is then unchanged.
bool CalibrationTransformatorQPX::tryMassToPreciseMass(double mass, double& precise) const {
    if (!useQpx_ || !correction_) {
        precise = mass;
        return true;
    }
    const math::CFunction& f = *correction_;
    // Writing f(p) = p + c(p), this is mass - c(mass). With c = 0.01 and a mass of 500, f gives
    // 500.01 and the candidate is 499.99, which f maps back to 500. The step is exact for a
    // constant c; a c of 0.5 that changes by 0.001 per mass unit leaves about 0.0005, too much for
    // the tolerance, so the search follows.
    const double candidate = 2.0 * mass - f(mass, kEvaluate);
    if (std::abs(mass - f(candidate, kEvaluate)) < kSingleStepTolerance) {
        precise = candidate;
        return true;
    }
    // The precise mass lies within the largest end offset of the mass; magnitudes, so that a
    // negative offset widens the window as much as a positive one.
    double halfWidth = searchWidth_;
    // The result is the largest of searchWidth_ and twice each offset magnitude. For a
    // searchWidth_ of 1 and offsets of -0.8 (high) and 0.3 (low) it grows to 1.6 and stays there.
    // The negated comparison also replaces a NaN width.
    if (!(halfWidth > 2.0 * std::abs(highOffset_))) {
        halfWidth = 2.0 * std::abs(highOffset_);
    }
    if (!(halfWidth > 2.0 * std::abs(lowOffset_))) {
        halfWidth = 2.0 * std::abs(lowOffset_);
    }
    bool ok = false;
    double unused = 0.0;
    const double found = f.Inverse(mass, mass - halfWidth, mass + halfWidth, ok, unused);
    if (!ok) {
        return false;
    }
    precise = found;
    return true;
}

void CalibrationTransformatorQPX::PreciseMassesToMasses(const std::vector<double>& preciseMasses,
                                                        std::vector<double>& masses) const {
    Functors::BatchTransformation(Correction(*this, false), preciseMasses, masses,
                                  kPreciseToMassBatch);
}

void CalibrationTransformatorQPX::PreciseMassesToMasses(std::vector<double>& values) const {
    Functors::BatchTransformation(Correction(*this, false), values, kCorrectionBatch);
}

void CalibrationTransformatorQPX::MassesToPreciseMasses(const std::vector<double>& masses,
                                                        std::vector<double>& preciseMasses) const {
    Functors::BatchTransformation(Correction(*this, true), masses, preciseMasses, kCorrectionBatch);
}

void CalibrationTransformatorQPX::MassesToPreciseMasses(std::vector<double>& values) const {
    Functors::BatchTransformation(Correction(*this, true), values, kCorrectionBatch);
}

}  // namespace qorv::calibration::Transformation
