/*
 * Keeps raw values between two bounds on both sides of a wrapped calibration. Where a raw value is
 * the result, the wrapped object converts first and the result is clamped; where it is the input,
 * it is clamped first and then converted. Masses and indices pass through without a check of their
 * own. The bounds are in raw units, which is why the order of the two steps differs between the
 * two directions.
 */
#include "qorv/calibration/Transformation/CalibrationTransformatorRawBoundsChecker.hpp"

#include "qorv/calibration/Clone.hpp"

namespace qorv::calibration::Transformation {

// The decorator holds a clone, not the object the caller passed in.
CalibrationTransformatorRawBoundsChecker::CalibrationTransformatorRawBoundsChecker(
    ICalibrationTransformatorPtr transformator, double lower, double upper)
    : BoundsCheckingDecorator(clone(transformator), lower, upper) {}

CalibrationTransformatorRawBoundsChecker::CalibrationTransformatorRawBoundsChecker(
    const CalibrationTransformatorRawBoundsChecker& other)
    : BoundsCheckingDecorator(other) {}

std::unique_ptr<ICloneable> CalibrationTransformatorRawBoundsChecker::Clone() const {
    return std::make_unique<CalibrationTransformatorRawBoundsChecker>(*this);
}

void CalibrationTransformatorRawBoundsChecker::clampAll(std::vector<double>& values) const {
    for (double& value : values) {
        value = clamp(value);
    }
}

// Serves the overloads that take their raw values by const reference: the caller's vector must
// stay as it was, so the clamping happens on a copy, at the cost of one allocation per call for
// non-empty input.
std::vector<double> CalibrationTransformatorRawBoundsChecker::clampedCopy(
    const std::vector<double>& values) const {
    std::vector<double> copy(values);
    clampAll(copy);
    return copy;
}

void CalibrationTransformatorRawBoundsChecker::MassToRaw(std::vector<double>& values) const {
    decorated().MassToRaw(values);
    // The vector held masses on entry and holds raw values by now, so the raw bounds fit only at
    // this point.
    clampAll(values);
}

void CalibrationTransformatorRawBoundsChecker::MassToRaw(const std::vector<double>& masses,
                                                         std::vector<double>& raws) const {
    decorated().MassToRaw(masses, raws);
    clampAll(raws);
}

double CalibrationTransformatorRawBoundsChecker::MassToRaw(double mass) const {
    return clamp(decorated().MassToRaw(mass));
}

void CalibrationTransformatorRawBoundsChecker::RawToMass(std::vector<double>& values) const {
    // Must come before the conversion, because the same vector holds masses afterwards.
    clampAll(values);
    decorated().RawToMass(values);
}

void CalibrationTransformatorRawBoundsChecker::RawToMass(const std::vector<double>& raws,
                                                         std::vector<double>& masses) const {
    // The temporary copy lives until the whole call has returned, so the wrapped object can read
    // it throughout.
    decorated().RawToMass(clampedCopy(raws), masses);
}

// Raw values beyond a bound share the result of that bound: with bounds 10 and 100, a raw value of
// 150 gives the mass of 100. Converting that mass back therefore does not restore 150.
double CalibrationTransformatorRawBoundsChecker::RawToMass(double raw) const {
    return decorated().RawToMass(clamp(raw));
}

void CalibrationTransformatorRawBoundsChecker::IndexToRaw(const std::vector<std::int32_t>& indices,
                                                          std::vector<double>& raws) const {
    decorated().IndexToRaw(indices, raws);
    clampAll(raws);
}

double CalibrationTransformatorRawBoundsChecker::IndexToRaw(std::int32_t index) const {
    // The index itself is not checked; only the raw value it leads to is limited.
    return clamp(decorated().IndexToRaw(index));
}

void CalibrationTransformatorRawBoundsChecker::DIndexToRaw(std::vector<double>& values) const {
    decorated().DIndexToRaw(values);
    clampAll(values);
}

void CalibrationTransformatorRawBoundsChecker::DIndexToRaw(const std::vector<double>& dIndices,
                                                           std::vector<double>& raws) const {
    decorated().DIndexToRaw(dIndices, raws);
    clampAll(raws);
}

double CalibrationTransformatorRawBoundsChecker::DIndexToRaw(double dIndex) const {
    return clamp(decorated().DIndexToRaw(dIndex));
}

void CalibrationTransformatorRawBoundsChecker::RawToIndex(
    const std::vector<double>& raws, std::vector<std::int32_t>& indices) const {
    decorated().RawToIndex(clampedCopy(raws), indices);
}

void CalibrationTransformatorRawBoundsChecker::RawToDIndex(std::vector<double>& values) const {
    // The clamped raw values are overwritten by the fractional indices in the next step.
    clampAll(values);
    decorated().RawToDIndex(values);
}

void CalibrationTransformatorRawBoundsChecker::RawToDIndex(const std::vector<double>& raws,
                                                           std::vector<double>& dIndices) const {
    decorated().RawToDIndex(clampedCopy(raws), dIndices);
}

}  // namespace qorv::calibration::Transformation
