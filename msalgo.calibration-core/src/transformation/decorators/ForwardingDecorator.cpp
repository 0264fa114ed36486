#include "qorv/calibration/Transformation/ForwardingDecorator.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "qorv/calibration/Clone.hpp"
#include "qorv/diag/Raise.hpp"
#include "transformation/serialization/TransformatorSerializationHelpers.hpp"

namespace qorv::calibration::Transformation {

namespace {

ICalibrationTransformatorPtr requireDecorated(ICalibrationTransformatorPtr decorated) {
    if (!decorated) {
        QORV_RAISE_TRACED(std::invalid_argument("a decorator needs a calibration to wrap"));
    }
    return decorated;
}

}  // namespace

ForwardingDecorator::ForwardingDecorator(ICalibrationTransformatorPtr decorated)
    : decorated_(requireDecorated(std::move(decorated))) {}

ForwardingDecorator::ForwardingDecorator(const ForwardingDecorator& other)
    : decorated_(clone(other.decorated_)) {}

void ForwardingDecorator::SetDecoratedTransformator(const ICalibrationTransformatorPtr& decorated) {
    decorated_ = requireDecorated(decorated);
}

int ForwardingDecorator::GetBaseCalibMode() const {
    if (const auto* inner = dynamic_cast<const ICalibrationTransformatorDecorator*>(&*decorated_)) {
        return inner->GetBaseCalibMode();
    }
    return decorated_->GetCalibMode();
}

void ForwardingDecorator::SetBaseCalibMode(int calibMode) {
    if (auto* inner = dynamic_cast<ICalibrationTransformatorDecorator*>(&*decorated_)) {
        inner->SetBaseCalibMode(calibMode);
        return;
    }
    decorated_->SetCalibMode(calibMode);
}

ICalibrationConstantsFunctionalPtr ForwardingDecorator::GetFunctionalConstants() const {
    return decorated_->GetFunctionalConstants();
}

void ForwardingDecorator::SetFunctionalConstants(
    const ICalibrationConstantsFunctionalPtr& functional) {
    decorated_->SetFunctionalConstants(functional);
}

ICalibrationConstantsPhysicalPtr ForwardingDecorator::GetPhysicalConstants() const {
    return decorated_->GetPhysicalConstants();
}

void ForwardingDecorator::SetPhysicalConstants(const ICalibrationConstantsPhysicalPtr& physical) {
    decorated_->SetPhysicalConstants(physical);
}

IMeasurementModeInfoPtr ForwardingDecorator::GetMeasurementModeInfo() const {
    return decorated_->GetMeasurementModeInfo();
}

void ForwardingDecorator::SetMeasurementModeInfo(const IMeasurementModeInfoPtr& modeInfo) {
    decorated_->SetMeasurementModeInfo(modeInfo);
}

void ForwardingDecorator::MassToRaw(std::vector<double>& values) const {
    decorated_->MassToRaw(values);
}

void ForwardingDecorator::MassToRaw(const std::vector<double>& masses,
                                    std::vector<double>& raws) const {
    decorated_->MassToRaw(masses, raws);
}

void ForwardingDecorator::RawToMass(std::vector<double>& values) const {
    decorated_->RawToMass(values);
}

void ForwardingDecorator::RawToMass(const std::vector<double>& raws,
                                    std::vector<double>& masses) const {
    decorated_->RawToMass(raws, masses);
}

void ForwardingDecorator::MassToIndex(const std::vector<double>& masses,
                                      std::vector<std::int32_t>& indices) const {
    decorated_->MassToIndex(masses, indices);
}

void ForwardingDecorator::MassToDIndex(std::vector<double>& values) const {
    decorated_->MassToDIndex(values);
}

void ForwardingDecorator::MassToDIndex(const std::vector<double>& masses,
                                       std::vector<double>& dIndices) const {
    decorated_->MassToDIndex(masses, dIndices);
}

void ForwardingDecorator::DIndexToMass(std::vector<double>& values) const {
    decorated_->DIndexToMass(values);
}

void ForwardingDecorator::DIndexToMass(const std::vector<double>& dIndices,
                                       std::vector<double>& masses) const {
    decorated_->DIndexToMass(dIndices, masses);
}

void ForwardingDecorator::IndexRangeToMass(std::int32_t first, std::int32_t last,
                                           std::vector<double>& masses) const {
    decorated_->IndexRangeToMass(first, last, masses);
}

void ForwardingDecorator::IndexToMass(const std::vector<std::int32_t>& indices,
                                      std::vector<double>& masses) const {
    decorated_->IndexToMass(indices, masses);
}

double ForwardingDecorator::IndexWidthToMassWidth(double mass, double indexWidth) const {
    const double centre = MassToDIndex(mass);
    double from = centre - indexWidth * 0.5;
    double to = centre + indexWidth * 0.5;
    if (from < 0.0) {  // slide the window up to start at index 0, keeping its width
        to = to - from;
        from = 0.0;
    }
    return std::abs(DIndexToMass(to) - DIndexToMass(from));
}

double ForwardingDecorator::MassWidthToIndexWidth(double mass, double massWidth) const {
    double from = mass - massWidth * 0.5;
    double to = mass + massWidth * 0.5;
    const double massOfIndexZero = IndexToMass(0);
    if (massOfIndexZero >= from) {  // slide the window up to start at the mass of index 0
        from = massOfIndexZero;
        to = massOfIndexZero + massWidth;
    }
    return std::abs(MassToDIndex(to) - MassToDIndex(from));
}

void ForwardingDecorator::IndexToRaw(const std::vector<std::int32_t>& indices,
                                     std::vector<double>& raws) const {
    decorated_->IndexToRaw(indices, raws);
}

void ForwardingDecorator::DIndexToRaw(std::vector<double>& values) const {
    decorated_->DIndexToRaw(values);
}

void ForwardingDecorator::DIndexToRaw(const std::vector<double>& dIndices,
                                      std::vector<double>& raws) const {
    decorated_->DIndexToRaw(dIndices, raws);
}

void ForwardingDecorator::RawToIndex(const std::vector<double>& raws,
                                     std::vector<std::int32_t>& indices) const {
    decorated_->RawToIndex(raws, indices);
}

void ForwardingDecorator::RawToDIndex(std::vector<double>& values) const {
    decorated_->RawToDIndex(values);
}

void ForwardingDecorator::RawToDIndex(const std::vector<double>& raws,
                                      std::vector<double>& dIndices) const {
    decorated_->RawToDIndex(raws, dIndices);
}

ICalibrationTransformator::MassRange ForwardingDecorator::monotonicMassRange(double m0) const {
    return decorated_->monotonicMassRange(m0);
}

const ICalibrationSerializationTransformators& ForwardingDecorator::decoratedSerialization() const {
    const auto* serialization =
        dynamic_cast<const ICalibrationSerializationTransformators*>(&*decorated_);
    if (serialization == nullptr) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "the wrapped calibration does not offer the serialization interface"));
    }
    return *serialization;
}

void ForwardingDecorator::SerializeToBlob(std::vector<unsigned char>& blob) const {
    decoratedSerialization().SerializeToBlob(blob);
}

std::uint16_t ForwardingDecorator::GetBlobType() const {
    return decoratedSerialization().GetBlobType();
}

void ForwardingDecorator::SerializeToString(std::string& text) const {
    SerializeTransformatorTemplate(*this, text);
}

std::string ForwardingDecorator::GetSerializationPraefix() const {
    return decoratedSerialization().GetSerializationPraefix();
}

void ForwardingDecorator::SerializeDataToString(std::string& text) const {
    decoratedSerialization().SerializeToString(text);
}

}  // namespace qorv::calibration::Transformation
