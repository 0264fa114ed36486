/*
 * Supplies what decorators around a calibration have in common: access to the innermost
 * calibration mode, comparison of the wrapped objects, and serialization. Mode calls travel down a
 * chain of decorators until they meet an object that is not one. The serialization calls need the
 * wrapped object to offer the serialization interface as well, and raise an error if it does not.
 */
#include "qorv/calibration/Transformation/ForwardingDecorator.hpp"

#include <stdexcept>
#include <utility>

#include <boost/core/null_deleter.hpp>

#include "qorv/diag/Raise.hpp"
#include "transformation/serialization/TransformatorSerializationHelpers.hpp"

namespace qorv::calibration::Transformation {

namespace {

// A non-owning pointer for calls that take a shared pointer and do not keep it.
ICalibrationTransformatorPtr borrow(const ICalibrationTransformator* transformator) {
    // The null deleter leaves the object alone when the last copy of the pointer goes, so the
    // pointer must not outlive the object.
    return ICalibrationTransformatorPtr(const_cast<ICalibrationTransformator*>(transformator),
                                        boost::null_deleter());
}

}  // namespace

ForwardingDecorator::ForwardingDecorator(ICalibrationTransformatorPtr decorated)
    : ForwardingTransformator(std::move(decorated)) {}

ForwardingDecorator::ForwardingDecorator(const ForwardingDecorator& other)
    : ForwardingTransformator(other) {}

void ForwardingDecorator::SetDecoratedTransformator(const ICalibrationTransformatorPtr& decorated) {
    // Shares the caller's object without cloning it; a null pointer is rejected.
    setWrapped(decorated);
}

int ForwardingDecorator::GetBaseCalibMode() const {
    // Recurses through nested decorators: with A around B around a plain calibration, A asks B,
    // and B returns the mode of the plain one.
    if (const auto* inner = dynamic_cast<const ICalibrationTransformatorDecorator*>(&wrapped())) {
        return inner->GetBaseCalibMode();
    }
    return wrapped().GetCalibMode();
}

void ForwardingDecorator::SetBaseCalibMode(int calibMode) {
    if (auto* inner = dynamic_cast<ICalibrationTransformatorDecorator*>(&wrapped())) {
        inner->SetBaseCalibMode(calibMode);
        return;
    }
    wrapped().SetCalibMode(calibMode);
}

// Compares only the two wrapped calibrations; settings of the decorators themselves, such as
// bounds, take no part. A null pointer or an object that is not a decorator gives false.
bool ForwardingDecorator::wrapsEqualCalibration(const ICalibrationTransformatorPtr& other) const {
    const auto* otherDecorator =
        dynamic_cast<const ICalibrationTransformatorDecorator*>(other.get());
    if (otherDecorator == nullptr) {
        return false;
    }
    const ICalibrationTransformator* otherDecorated = otherDecorator->GetDecoratedTransformator();
    return otherDecorated != nullptr && wrapped().IsEqual(borrow(otherDecorated));
}

ICalibrationTransformator::MassRange ForwardingDecorator::monotonicMassRange(double m0) const {
    return wrapped().monotonicMassRange(m0);
}

const ICalibrationSerializationTransformators& ForwardingDecorator::decoratedSerialization() const {
    const auto* serialization =
        dynamic_cast<const ICalibrationSerializationTransformators*>(&wrapped());
    if (serialization == nullptr) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "the wrapped calibration does not offer the serialization interface"));
    }
    return *serialization;
}

void ForwardingDecorator::SerializeToBlob(std::vector<unsigned char>& blob) const {
    // Bytes and blob type both come from the wrapped object, so the two stay in step.
    decoratedSerialization().SerializeToBlob(blob);
}

std::uint16_t ForwardingDecorator::GetBlobType() const {
    return decoratedSerialization().GetBlobType();
}

void ForwardingDecorator::SerializeToString(std::string& text) const {
    // Passes this decorator and not the wrapped object, so the helper works with the decorator's
    // own prefix and data methods.
    SerializeTransformatorTemplate(*this, text);
}

std::string ForwardingDecorator::GetSerializationPraefix() const {
    return decoratedSerialization().GetSerializationPraefix();
}

void ForwardingDecorator::SerializeDataToString(std::string& text) const {
    // The full text form of the wrapped calibration, not just its data, becomes the data of this
    // decorator.
    decoratedSerialization().SerializeToString(text);
}

}  // namespace qorv::calibration::Transformation
