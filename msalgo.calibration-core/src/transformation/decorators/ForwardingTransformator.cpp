/*
 * Passes calibration calls on to a wrapped calibration held by shared pointer, so that a derived
 * class need only override the conversions it changes. Constants, mode info and the vector
 * conversions go straight to the wrapped object. The two width conversions are the exception: they
 * are computed here from this object's own scalar conversions, so that overrides in a derived
 * class take effect. The wrapped pointer is checked whenever one is handed in, and the forwarding
 * methods rely on that.
 */
#include "qorv/calibration/Transformation/ForwardingTransformator.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "qorv/calibration/Clone.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::calibration::Transformation {

namespace {

// Guards the constructor and setWrapped, since the forwarding methods use the pointer without
// testing it.
ICalibrationTransformatorPtr requireWrapped(ICalibrationTransformatorPtr wrapped) {
    if (!wrapped) {
        QORV_RAISE_TRACED(std::invalid_argument("a decorator needs a calibration to wrap"));
    }
    return wrapped;
}

}  // namespace

ForwardingTransformator::ForwardingTransformator(ICalibrationTransformatorPtr wrapped)
    : wrapped_(requireWrapped(std::move(wrapped))) {}

// Clones the wrapped object instead of sharing it; otherwise a setter called on the copy would
// also change the original.
ForwardingTransformator::ForwardingTransformator(const ForwardingTransformator& other)
    : wrapped_(clone(other.wrapped_)) {}

void ForwardingTransformator::setWrapped(const ICalibrationTransformatorPtr& wrapped) {
    // The check runs before the assignment, so a rejected null pointer leaves the previous
    // calibration in place.
    wrapped_ = requireWrapped(wrapped);
}

ICalibrationConstantsFunctionalPtr ForwardingTransformator::GetFunctionalConstants() const {
    return wrapped_->GetFunctionalConstants();
}

void ForwardingTransformator::SetFunctionalConstants(
    const ICalibrationConstantsFunctionalPtr& functional) {
    // Changes the wrapped object itself, so others that hold the same pointer see the new
    // constants too.
    wrapped_->SetFunctionalConstants(functional);
}

ICalibrationConstantsPhysicalPtr ForwardingTransformator::GetPhysicalConstants() const {
    return wrapped_->GetPhysicalConstants();
}

void ForwardingTransformator::SetPhysicalConstants(
    const ICalibrationConstantsPhysicalPtr& physical) {
    wrapped_->SetPhysicalConstants(physical);
}

IMeasurementModeInfoPtr ForwardingTransformator::GetMeasurementModeInfo() const {
    return wrapped_->GetMeasurementModeInfo();
}

void ForwardingTransformator::SetMeasurementModeInfo(const IMeasurementModeInfoPtr& modeInfo) {
    wrapped_->SetMeasurementModeInfo(modeInfo);
}

void ForwardingTransformator::MassToRaw(std::vector<double>& values) const {
    wrapped_->MassToRaw(values);
}

void ForwardingTransformator::MassToRaw(const std::vector<double>& masses,
                                        std::vector<double>& raws) const {
    wrapped_->MassToRaw(masses, raws);
}

void ForwardingTransformator::RawToMass(std::vector<double>& values) const {
    wrapped_->RawToMass(values);
}

void ForwardingTransformator::RawToMass(const std::vector<double>& raws,
                                        std::vector<double>& masses) const {
    wrapped_->RawToMass(raws, masses);
}

void ForwardingTransformator::MassToIndex(const std::vector<double>& masses,
                                          std::vector<std::int32_t>& indices) const {
    wrapped_->MassToIndex(masses, indices);
}

void ForwardingTransformator::MassToDIndex(std::vector<double>& values) const {
    wrapped_->MassToDIndex(values);
}

void ForwardingTransformator::MassToDIndex(const std::vector<double>& masses,
                                           std::vector<double>& dIndices) const {
    wrapped_->MassToDIndex(masses, dIndices);
}

void ForwardingTransformator::DIndexToMass(std::vector<double>& values) const {
    wrapped_->DIndexToMass(values);
}

void ForwardingTransformator::DIndexToMass(const std::vector<double>& dIndices,
                                           std::vector<double>& masses) const {
    wrapped_->DIndexToMass(dIndices, masses);
}

void ForwardingTransformator::IndexRangeToMass(std::int32_t first, std::int32_t last,
                                               std::vector<double>& masses) const {
    wrapped_->IndexRangeToMass(first, last, masses);
}

void ForwardingTransformator::IndexToMass(const std::vector<std::int32_t>& indices,
                                          std::vector<double>& masses) const {
    wrapped_->IndexToMass(indices, masses);
}

// Converts an index window centred on the given mass into a mass width. Going through wrapped_
// here would bypass any clamping or correction that a derived class adds to the conversions.
double ForwardingTransformator::IndexWidthToMassWidth(double mass, double indexWidth) const {
    const double centre = MassToDIndex(mass);
    double from = centre - indexWidth * 0.5;
    double to = centre + indexWidth * 0.5;
    if (from < 0.0) {  // slide the window up to start at index 0, keeping its width
        // Has to run before from is reset, because it still needs the negative value. With centre
        // 2 and width 10 the window is -3 to 7; to becomes 7 + 3 = 10 and from becomes 0.
        to = to - from;
        from = 0.0;
    }
    // The absolute value keeps the width positive when mass falls as the index rises.
    return std::abs(DIndexToMass(to) - DIndexToMass(from));
}

// The reverse of IndexWidthToMassWidth, with the window centred in mass and the difference taken
// in fractional indices. A zero result is returned as it is, whereas the index bounds checker
// replaces it with 1.
double ForwardingTransformator::MassWidthToIndexWidth(double mass, double massWidth) const {
    double from = mass - massWidth * 0.5;
    double to = mass + massWidth * 0.5;
    const double massOfIndexZero = IndexToMass(0);
    // With index 0 at mass 100, a window of width 10 around 102 runs from 97 to 107 and is moved
    // to 100 to 110. The test treats the mass of index 0 as the low end of the range.
    if (massOfIndexZero >= from) {  // slide the window up to start at the mass of index 0
        from = massOfIndexZero;
        to = massOfIndexZero + massWidth;
    }
    return std::abs(MassToDIndex(to) - MassToDIndex(from));
}

void ForwardingTransformator::IndexToRaw(const std::vector<std::int32_t>& indices,
                                         std::vector<double>& raws) const {
    wrapped_->IndexToRaw(indices, raws);
}

void ForwardingTransformator::DIndexToRaw(std::vector<double>& values) const {
    wrapped_->DIndexToRaw(values);
}

void ForwardingTransformator::DIndexToRaw(const std::vector<double>& dIndices,
                                          std::vector<double>& raws) const {
    wrapped_->DIndexToRaw(dIndices, raws);
}

void ForwardingTransformator::RawToIndex(const std::vector<double>& raws,
                                         std::vector<std::int32_t>& indices) const {
    wrapped_->RawToIndex(raws, indices);
}

void ForwardingTransformator::RawToDIndex(std::vector<double>& values) const {
    wrapped_->RawToDIndex(values);
}

void ForwardingTransformator::RawToDIndex(const std::vector<double>& raws,
                                          std::vector<double>& dIndices) const {
    wrapped_->RawToDIndex(raws, dIndices);
}

}  // namespace qorv::calibration::Transformation
