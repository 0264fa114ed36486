/*
 * Converts between mass, raw time and index by putting a polynomial in the square root of time on
 * top of a wrapped calibration. The wrapped calibration handles index to raw and back; this class
 * handles raw to mass by evaluating the function, and mass to raw by searching for its inverse.
 * The function works on corrected time, which is raw time minus the polynomial's correction time.
 * SetPolynomial() prepares the function and the search interval, so it must succeed before a
 * conversion. The interval's ends are atomic because const conversions may widen them.
 */
#include "qorv/calibration/Transformation/CalibrationTransformatorVOLB1.hpp"

#include <sstream>
#include <stdexcept>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "qorv/calibration/Clone.hpp"
#include "qorv/calibration/Functors/BatchTransformation.hpp"
#include "qorv/calibration/Functors/TransformFunctors.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysical.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"
#include "qorv/calibration/Transformation/IntegerIndex.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/math/CFunction.hpp"
#include "transformation/serialization/TransformatorBlobSerialization.hpp"
#include "transformation/serialization/TransformatorSerializationHelpers.hpp"

namespace qorv::calibration::Transformation {

namespace {

// f(t) = t^0 (c0 + c1 t^(1/2) + c2 t + ...): strategy 6 with exponents a = 0/1 and b = 1/2,
// continued by tangents beyond the calibration time range.
constexpr std::uint32_t kPolynomialWithTangents = 6;
const std::vector<int> kSquareRootPowers{0, 1, 1, 2};
constexpr int kEvaluate = 1;

// The search interval reaches one raw unit beyond the raw times of the index range.
constexpr double kSearchMargin = 1.0;
// Widening: the upper end doubles above 1.0 (else grows by 1000.0) up to 1e20; the lower end
// halves above 1.0, else drops to 0.0.
constexpr double kWideningLimit = 1e20;
// Doubling from a value near zero would hardly move the end, hence a fixed step there.
constexpr double kSmallEndStep = 1000.0;

using Self = CalibrationTransformatorVOLB1;
using MassRaw = Functors::MemberTransformFunctor<Self, double, double, &Self::massToRaw>;
using RawMass = Functors::MemberTransformFunctor<Self, double, double, &Self::rawToMass>;
using IndexMass = Functors::MemberTransformFunctor<Self, std::int32_t, double, &Self::indexToMass>;

// Declared as not returning, so the getters that call it need no return value.
[[noreturn]] void raiseNotImplemented() {
    QORV_RAISE_LOCATED(std::runtime_error("Not implemented yet."));
}

// Stores `value` when it lies beyond the stored end in the direction `Beyond` gives.
template <class Beyond>
void widenTo(std::atomic<double>& end, double value, Beyond beyond) {
    // When another thread changes the end first, the exchange reloads stored and the comparison
    // runs again. The end therefore moves only outwards, and a wider value from another thread is
    // not overwritten by a narrower one.
    double stored = end.load(std::memory_order_relaxed);
    while (beyond(value, stored) &&
           !end.compare_exchange_weak(stored, value, std::memory_order_relaxed)) {
    }
}

}  // namespace

// Works on its own clone of the base, and SetPolynomial() then clones the polynomial. The base has
// to be in place first, because the search interval is computed from its index-to-raw conversion.
CalibrationTransformatorVOLB1::CalibrationTransformatorVOLB1(
    ICalibrationPolynomialVOLB1Ptr polynomial, ICalibrationTransformatorPtr base)
    : ForwardingTransformator(ICalibrationTransformatorPtr(clone(base))) {
    SetPolynomial(polynomial);
}

// The function object is shared with the original, while base class and polynomial are handled
// separately. Sharing works because initData() replaces the pointer and does not alter the object
// it points to. Atomics cannot be copied, so their values are read out; a search interval already
// widened carries over to the copy.
CalibrationTransformatorVOLB1::CalibrationTransformatorVOLB1(
    const CalibrationTransformatorVOLB1& other)
    : ForwardingTransformator(other),
      polynomial_(clone(other.polynomial_)),
      function_(other.function_),
      calibMode_(other.calibMode_),
      correctionTime_(other.correctionTime_),
      rawSearchMin_(other.rawSearchMinimum()),
      rawSearchMax_(other.rawSearchMaximum()) {}

CalibrationTransformatorVOLB1::~CalibrationTransformatorVOLB1() = default;

std::unique_ptr<ICloneable> CalibrationTransformatorVOLB1::Clone() const {
    return std::make_unique<CalibrationTransformatorVOLB1>(*this);
}

void CalibrationTransformatorVOLB1::SetMeasurementModeInfo(
    const IMeasurementModeInfoPtr& /*modeInfo*/) {
    QORV_RAISE_TRACED(std::runtime_error(
        "CalibrationTransformatorVOLB::SetMeasurementModeInfo: VOLB transformator does not have "
        "measurement modes."));
}

// Two VOLB calibrations are equal when the physical constants of what they wrap and their
// polynomials are equal. Physical constants missing on both sides count as equal, missing on one
// side as different.
bool CalibrationTransformatorVOLB1::IsEqual(ICalibrationTransformatorPtr other) const {
    const auto volb = boost::dynamic_pointer_cast<ICalibrationTransformatorVOLB>(other);
    if (!volb) {
        return false;
    }
    const ICalibrationConstantsPhysicalPtr ours = wrapped().GetPhysicalConstants();
    const ICalibrationConstantsPhysicalPtr theirs = volb->GetPhysicalConstants();
    if (!ours || !theirs) {
        if (ours || theirs) {
            return false;
        }
    } else if (!ours->IsEqual(theirs)) {
        return false;
    }
    return polynomial_->IsEqual(volb->GetPolynomial());
}

// Takes a VOLB1 polynomial and leaves the caller's object untouched, since the coefficients are
// computed on a clone. They must be computed before initData(), which passes them to the function.
// The member is assigned last, so that an exception from initData() leaves the old polynomial
// together with its old function.
void CalibrationTransformatorVOLB1::SetPolynomial(const ICalibrationPolynomialVOLBPtr& polynomial) {
    ICalibrationPolynomialVOLB1Ptr stored(
        clone(boost::dynamic_pointer_cast<ICalibrationPolynomialVOLB1>(polynomial)));
    stored->ComputePolynomialCoefficients();
    initData(stored);
    polynomial_ = std::move(stored);
}

// Builds everything before storing anything, so a failure leaves the calibration as it was.
void CalibrationTransformatorVOLB1::initData(const ICalibrationPolynomialVOLB1Ptr& polynomial) {
    // The two ends of the calibration time range are where the polynomial gives way to its
    // tangents.
    const std::vector<double> x{polynomial->GetMinCalibTime(), polynomial->GetMaxCalibTime()};
    auto function = boost::make_shared<math::CFunction>();
    // Init() reports success as 1; any other result ends the setup before a member has changed.
    if (function->Init(kPolynomialWithTangents, x, polynomial->GetCoefficients(),
                       kSquareRootPowers) != 1) {
        QORV_RAISE_TRACED(std::runtime_error("Volb1 InitData(): unexpected error."));
    }
    const double correctionTime = polynomial->GetCorrectionTime();
    // The index limits are turned into corrected time, as the function expects. If the lower index
    // has raw time 100 and the upper 500, a correction time of 5 gives the interval from 94 to
    // 496.
    const double lo =
        wrapped().IndexToRaw(polynomial->GetMinIndex()) - correctionTime - kSearchMargin;
    const double hi =
        wrapped().IndexToRaw(polynomial->GetMaxIndex()) - correctionTime + kSearchMargin;
    function_ = std::move(function);
    correctionTime_ = correctionTime;
    // Relaxed order is enough because the ends carry only their own value and publish no other
    // data.
    rawSearchMin_.store(lo, std::memory_order_relaxed);
    rawSearchMax_.store(hi, std::memory_order_relaxed);
}

// Expects corrected time; a caller holding a raw time has to subtract the correction time first,
// as rawToMass() does.
double CalibrationTransformatorVOLB1::valueAt(double t) const {
    return (*function_)(t, kEvaluate);
}

// Moves lo and hi outwards until the function values at the ends enclose the mass, or until a
// limit is reached or the function stops being monotonic. It does not report which of these
// happened; the inverse search that follows decides whether there is a result.
void CalibrationTransformatorVOLB1::widenSearchInterval(double mass, double& lo, double& hi) const {
    double valueHi = valueAt(hi);
    while (mass > valueHi && hi < kWideningLimit) {
        // An end at 300 goes to 600 and then 1200, while one at 0.5 goes to 1000.5 and then 2001.
        const double candidate = hi + (hi > 1.0 ? hi : kSmallEndStep);
        const double value = valueAt(candidate);
        // Written as a negation so that NaN also ends the loop. Past a point where the function no
        // longer rises, the interval could hold more than one solution.
        if (!(value > valueHi)) {
            break;
        }
        hi = candidate;
        valueHi = value;
    }
    double valueLo = valueAt(lo);
    while (valueLo > mass && lo > 0.0) {
        // An end at 8 goes to 4, 2, 1 and then 0. An end that is already zero or negative is not
        // moved.
        const double candidate = lo > 1.0 ? lo * 0.5 : 0.0;
        const double value = valueAt(candidate);
        if (!(valueLo > value)) {
            break;
        }
        lo = candidate;
        valueLo = value;
    }
    // Remembers the wider interval, so that later masses start from it and usually need no
    // widening of their own.
    widenTo(rawSearchMax_, hi, [](double value, double stored) { return value > stored; });
    widenTo(rawSearchMin_, lo, [](double value, double stored) { return value < stored; });
}

// Searches the corrected time whose function value is the mass, then adds the correction time to
// get back to raw. A failed search yields 0.0 and no exception, so callers have to treat that
// value as "no result".
double CalibrationTransformatorVOLB1::massToRaw(double mass) const {
    double lo = rawSearchMinimum();
    double hi = rawSearchMaximum();
    // Without this flag the search keeps to the interval derived from the index range and its
    // margin.
    if (polynomial_->GetIgnoreIndexRange()) {
        widenSearchInterval(mass, lo, hi);
    }
    bool ok = false;
    double residual = 0.0;
    const double corrected = function_->Inverse(mass, lo, hi, ok, residual);
    return ok ? corrected + polynomial_->GetCorrectionTime() : 0.0;
}

// The inverse of massToRaw(): a raw time of 105 with a correction time of 5 is evaluated at 100.
double CalibrationTransformatorVOLB1::rawToMass(double raw) const {
    return valueAt(raw - polynomial_->GetCorrectionTime());
}

double CalibrationTransformatorVOLB1::dIndexToMass(double dIndex) const {
    return rawToMass(wrapped().DIndexToRaw(dIndex));
}

// Sends the index through toIntegerIndex() and then takes the fractional-index path, so that both
// kinds of index share one conversion.
double CalibrationTransformatorVOLB1::indexToMass(std::int32_t index) const {
    return dIndexToMass(static_cast<double>(toIntegerIndex(static_cast<double>(index))));
}

void CalibrationTransformatorVOLB1::MassToRaw(std::vector<double>& values) const {
    Functors::BatchTransformation(MassRaw(this), values);
}

void CalibrationTransformatorVOLB1::MassToRaw(const std::vector<double>& masses,
                                              std::vector<double>& raws) const {
    Functors::BatchTransformation(MassRaw(this), masses, raws);
}

void CalibrationTransformatorVOLB1::RawToMass(std::vector<double>& values) const {
    Functors::BatchTransformation(RawMass(this), values);
}

void CalibrationTransformatorVOLB1::RawToMass(const std::vector<double>& raws,
                                              std::vector<double>& masses) const {
    Functors::BatchTransformation(RawMass(this), raws, masses);
}

// The raw times go into a local vector because the result has another element type. The wrapped
// calibration then applies its own raw-to-index conversion to the whole batch.
void CalibrationTransformatorVOLB1::MassToIndex(const std::vector<double>& masses,
                                                std::vector<std::int32_t>& indices) const {
    std::vector<double> raws;
    MassToRaw(masses, raws);
    wrapped().RawToIndex(raws, indices);
}

// Goes through the fractional index and converts to an integer at the end, whereas the batch
// overload leaves that step to the wrapped calibration.
std::int32_t CalibrationTransformatorVOLB1::MassToIndex(double mass) const {
    return toIntegerIndex(MassToDIndex(mass));
}

// Works in place in two passes: after the first, values holds raw times, which the second turns
// into indices. The passes cannot be swapped.
void CalibrationTransformatorVOLB1::MassToDIndex(std::vector<double>& values) const {
    MassToRaw(values);
    wrapped().RawToDIndex(values);
}

void CalibrationTransformatorVOLB1::MassToDIndex(const std::vector<double>& masses,
                                                 std::vector<double>& dIndices) const {
    std::vector<double> raws;
    MassToRaw(masses, raws);
    wrapped().RawToDIndex(raws, dIndices);
}

// A mass without a solution enters the wrapped calibration as raw time 0.0, so the index returned
// is the one belonging to that time.
double CalibrationTransformatorVOLB1::MassToDIndex(double mass) const {
    return wrapped().RawToDIndex(massToRaw(mass));
}

// The reverse of the in-place MassToDIndex(): the wrapped calibration first replaces the indices
// by raw times, then the polynomial replaces those by masses.
void CalibrationTransformatorVOLB1::DIndexToMass(std::vector<double>& values) const {
    wrapped().DIndexToRaw(values);
    RawToMass(values);
}

void CalibrationTransformatorVOLB1::DIndexToMass(const std::vector<double>& dIndices,
                                                 std::vector<double>& masses) const {
    std::vector<double> raws;
    wrapped().DIndexToRaw(dIndices, raws);
    RawToMass(raws, masses);
}

// Applies the scalar indexToMass() along the range, which needs no vector of indices or raw times.
void CalibrationTransformatorVOLB1::IndexRangeToMass(std::int32_t first, std::int32_t last,
                                                     std::vector<double>& masses) const {
    Functors::RangeTransformation(IndexMass(this), first, last, masses);
}

void CalibrationTransformatorVOLB1::IndexToMass(const std::vector<std::int32_t>& indices,
                                                std::vector<double>& masses) const {
    std::vector<double> raws;
    wrapped().IndexToRaw(indices, raws);
    RawToMass(raws, masses);
}

std::string CalibrationTransformatorVOLB1::ToString() const {
    std::ostringstream text;
    text << "CalibrationTransformatorVOLB1[ " << kPraefix << '\n';
    text << '\t' << wrapped().ToString();
    text << '\t' << polynomial_->ToString();
    text << "] \n";
    return text.str();
}

void CalibrationTransformatorVOLB1::SerializeToBlob(std::vector<unsigned char>& blob) const {
    SerializeVOLBTransformatorToBlob(*this, blob);
}

void CalibrationTransformatorVOLB1::SerializeToString(std::string& text) const {
    SerializeTransformatorTemplate(*this, text);
}

// Writes the prefix, then the wrapped calibration's prefix and constants, then the polynomial's
// text. The parts are collected first and appended together, so an exception on the way leaves
// text as it was.
void CalibrationTransformatorVOLB1::SerializeDataToString(std::string& text) const {
    std::ostringstream out;
    out << kPraefix << ' ';
    SerializePraefixAndConstants(wrappedPointer(), out);
    std::string polynomialText;
    // Text output is a separate interface from that of the polynomial, hence the cast; a
    // polynomial that does not offer it contributes an empty part.
    if (const auto* serialization =
            dynamic_cast<const ICalibrationSerializationConstants*>(polynomial_.get())) {
        serialization->Serialize(polynomialText);
    }
    text += out.str() + polynomialText;
}

void CalibrationTransformatorVOLB1::setCurrentParentMass(double /*parentMass*/,
                                                         double /*referenceTime*/) {
    raiseNotImplemented();
}

double CalibrationTransformatorVOLB1::getCurrentParentMass() const {
    raiseNotImplemented();
}

double CalibrationTransformatorVOLB1::getCurrentReferenceTime() const {
    raiseNotImplemented();
}

void CalibrationTransformatorVOLB1::setInterpolationMode(std::int32_t /*mode*/) {
    raiseNotImplemented();
}

std::int32_t CalibrationTransformatorVOLB1::getInterpolationMode() const {
    raiseNotImplemented();
}

}  // namespace qorv::calibration::Transformation
