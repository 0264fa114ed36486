/*
 * Wraps a base calibration and puts a polynomial correction between its masses, here called
 * apparent masses, and the masses callers see. Conversions to mass run the base first and then
 * apparentMassToMass; conversions from mass solve for the apparent mass first and then run the
 * base. Both directions share shape_, the coefficients with their window and end slopes, which
 * SetPolynomial rebuilds. The constructor calls it, so a finished object has both a shape and a
 * polynomial.
 */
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
// Together with the start this limits the window to [0.6 m, 1.2 m].
constexpr int kNarrowSteps = 4;
// The end slopes lean inward by this, so the continuation stays strictly monotonic.
constexpr double kSlopeLean = 1e-6;
// Runs before anything is changed, so a null polynomial leaves the object as it was. Other methods
// rely on this and use polynomial_ without a check.
ICalibrationPolynomialPSDPtr requirePolynomial(const ICalibrationPolynomialPSDPtr& polynomial) {
    if (!polynomial) {
        QORV_RAISE_TRACED(
            std::invalid_argument("CalibrationTransformatorPSD::SetPolynomial: no polynomial"));
    }
    return polynomial;
}

}  // namespace

CalibrationTransformatorPSD::CalibrationTransformatorPSD(ICalibrationTransformatorPtr base,
                                                         ICalibrationPolynomialPSDPtr polynomial)
    : ForwardingDecorator(std::move(base)) {
    // Needs the base in place, because the window comes from the base's DIndexToMass.
    SetPolynomial(polynomial);
}

// Copies the shape rather than calling SetPolynomial, whose result also depends on the end slopes
// in force before. The polynomial is cloned, so the two objects do not share it.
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

// Compares the wrapped calibrations first, then the polynomials; shape_ and calibMode_ take no
// part.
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
    detail::PsdShape shape;
    // These slopes also remain in the new shape when URefFull is too small for the branch below,
    // so the result can depend on the polynomial set before.
    shape.lowDeriv = shape_.lowDeriv;
    shape.highDeriv = shape_.highDeriv;
    shape.minIndex = stored->GetMinArg();
    shape.maxIndex = stored->GetMaxArg();
    shape.coefficients = stored->GetCoefficients();
    // The argument range is given in indices of the base, and the window in its masses.
    shape.minAppMass = decorated().DIndexToMass(shape.minIndex) - kWindowMargin;
    shape.maxAppMass = decorated().DIndexToMass(shape.maxIndex) + kWindowMargin;

    if (stored->GetURefFull() > kMinimumURefFull) {
        const double m = stored->GetParentMass();
        // The window is narrowed only if it is not monotonic as a whole and the slope at the
        // parent mass is positive; otherwise the range of the arguments stays.
        if (!shape.monotonic(shape.minAppMass, shape.maxAppMass, m) && shape.slope(m) > 0.0) {
            // The lower end moves while m stays the upper end. For m = 1000 it starts at 800; if
            // 750 passes and 700 fails, it goes back to 750 and the loop stops.
            double lo = kNarrowStart * m;
            bool ok = shape.monotonic(lo, m, m);
            for (int step = 0; step < kNarrowSteps && ok; ++step) {
                lo -= kNarrowStep * m;
                ok = shape.monotonic(lo, m, m);
                if (!ok) {
                    lo += kNarrowStep * m;
                }
            }
            // A failed step has left ok false although lo was put back, so the restored window is
            // tested again. Without this the upper end would never move after such a step. If [0.8
            // m, m] itself fails, both loops are skipped and that window is used.
            ok = shape.monotonic(lo, m, m);
            double hi = m;
            // Now tests the whole window from the lower end found above. For m = 1000 and lo =
            // 750, a pass at 1050 and a failure at 1100 give [750, 1050].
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
        // Taken at the final ends, so this has to follow the narrowing.
        shape.lowDeriv = shape.slope(shape.minAppMass) + kSlopeLean;
        shape.highDeriv = shape.slope(shape.maxAppMass) - kSlopeLean;
    }
    shape.minAppMassValue = std::abs(shape.minAppMass);
    shape.maxAppMassValue = std::abs(shape.maxAppMass);

    // An exception before this point leaves the former shape and polynomial in force together.
    shape_ = std::move(shape);
    polynomial_ = std::move(stored);
}

// With no neighbouring result at hand, solve gets the middle of the window: 900 for a window from
// 600 to 1200.
double CalibrationTransformatorPSD::MassToApparentMass(double mass) const {
    return shape_.solve(mass, (shape_.minAppMass + shape_.maxAppMass) * 0.5, false);
}

// Applies the same apparentMassToMass as the single-value methods, bound to this object.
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
        // values[i - 1] already holds an apparent mass, not the mass that came in, and is passed
        // on in place of the window's middle. The loop therefore has to run upwards, one element
        // after the other, and cannot be split into independent parts.
        values[i] = shape_.solve(values[i], values[i - 1], true);
    }
}

void CalibrationTransformatorPSD::MassesToApparentMasses(
    const std::vector<double>& masses, std::vector<double>& apparentMasses) const {
    // Callers may pass one vector as both arguments; it is then converted in place.
    if (&masses != &apparentMasses) {
        apparentMasses = masses;
    }
    MassesToApparentMasses(apparentMasses);
}

// The base knows only apparent masses, so the solve has to come first; the index conversions below
// keep the same order.
void CalibrationTransformatorPSD::MassToRaw(std::vector<double>& values) const {
    MassesToApparentMasses(values);
    decorated().MassToRaw(values);
}

void CalibrationTransformatorPSD::MassToRaw(const std::vector<double>& masses,
                                            std::vector<double>& raws) const {
    // The base reads from this local, so masses stays unchanged unless the caller passes the same
    // vector as raws, which works because masses has been read in full by then.
    std::vector<double> apparent;
    MassesToApparentMasses(masses, apparent);
    decorated().MassToRaw(apparent, raws);
}

double CalibrationTransformatorPSD::MassToRaw(double mass) const {
    return decorated().MassToRaw(MassToApparentMass(mass));
}

// The reverse order of MassToRaw: the base yields apparent masses, which are then corrected in
// place.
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

// The solve yields a fractional-valued mass; turning it into an integer index is left to the base.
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

// SetPolynomial uses the base's DIndexToMass, not this one, since this one needs a finished shape.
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

// Whether last belongs to the range is up to the base; its result is corrected value by value.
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
    // The qualified call runs the interface's own implementation on this object instead of asking
    // the wrapped calibration, whose masses are apparent ones.
    return ICalibrationTransformator::monotonicMassRange(m0);
}

std::string CalibrationTransformatorPSD::ToString() const {
    std::ostringstream text;
    text << "CalibrationTransformatorPSD[ " << GetSerializationPraefix() << std::endl;
    text << '\t' << decorated().ToString();
    text << '\t' << polynomial_->ToString();
    text << "\tPolynomial coefficients[";
    // The list SetPolynomial took from the polynomial, printed beside the one the polynomial holds
    // itself.
    text << calibration::detail::listDefault(shape_.coefficients, ",");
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

// Writes prefix, wrapped calibration, mode, polynomial text and calibMode_, and the whole sequence
// twice in a row. All of it is gathered in locals first, so text is unchanged if a step raises.
void CalibrationTransformatorPSD::SerializeDataToString(std::string& text) const {
    std::ostringstream head;
    head << GetSerializationPraefix() << ' ';
    SerializePraefixAndConstants(wrappedPointer(), head);
    std::string polynomialText;
    // Stays 0, with no polynomial text, for a polynomial that is not of the FAST kind.
    int mode = 0;
    if (dynamic_cast<const ICalibrationPolynomialPSDFAST*>(polynomial_.get()) != nullptr) {
        // The polynomial interface does not give access to Serialize here, so a second cast asks
        // the same object for the serialization interface.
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
    // The mode stands before the polynomial text but is known only after the kind was tested,
    // hence the separate strings.
    head << mode << ' ';
    std::ostringstream tail;
    tail << calibMode_ << ' ';
    const std::string piece = head.str() + polynomialText + tail.str();
    text += piece + piece;
}

}  // namespace qorv::calibration::Transformation
