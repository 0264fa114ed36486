/*
 * Adapts a calibration to the temperatures of a measured one by working on a clone of a stored
 * reference. SetReferenceFromTransformator stores the reference together with its temperatures,
 * correction factors and measurement-mode information, and Compensate later reads the reference,
 * temperatures and factors. A reference must therefore be set first; without one Compensate hands
 * back an empty pointer.
 */
#include "qorv/calibration/TemperatureCompensation/CalibrationTemperatureCompensator.hpp"

#include <stdexcept>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/Clone.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTemperatureCompensation.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/IMeasurementModeInfo.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::calibration::TemperatureCompensation {

namespace {

// The cast yields null both for missing functional constants and for constants of another kind, so
// callers must test the result.
ICalibrationConstantsFunctionalTemperatureCompensationPtr compensatedConstantsOf(
    const ICalibrationTransformator& transformator) {
    return boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTemperatureCompensation>(
        transformator.GetFunctionalConstants());
}

}  // namespace

std::unique_ptr<ICloneable> CalibrationTemperatureCompensator::Clone() const {
    return std::make_unique<CalibrationTemperatureCompensator>(*this);
}

// If measured has no compensated constants, the result is an unadapted clone of the reference.
// Otherwise the clone takes its physical constants and temperatures from measured before it is
// adapted.
ICalibrationTransformatorPtr CalibrationTemperatureCompensator::Compensate(
    ICalibrationTransformatorPtr measured) const {
    if (!measured || !referenceTransformator_) {
        return {};
    }
    const auto measuredConstants = compensatedConstantsOf(*measured);
    if (!measuredConstants) {
        return ICalibrationTransformatorPtr(clone(referenceTransformator_));
    }
    // The adaptation starts from the reference's own temperature-compensated constants; without
    // them there is nothing to adapt.
    const auto referenceConstants = compensatedConstantsOf(*referenceTransformator_);
    if (!referenceConstants) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "CalibrationTemperatureCompensator::Compensate: the reference transformator lacks "
            "temperature-compensation functional constants"));
    }
    const std::vector<double> measuredTemperatures = measuredConstants->GetTemperatures();
    ICalibrationTransformatorPtr result(clone(referenceTransformator_));
    result->SetPhysicalConstants(measured->GetPhysicalConstants());
    const auto constants = compensatedConstantsOf(*result);
    constants->SetTemperatures(measuredTemperatures);
    constants->AdaptToReference(referenceConstants, GetReferenceTemperatures(),
                                GetTemperatureFactors());
    // Setting the adapted object back makes the result hold it even if GetFunctionalConstants
    // handed out a separate object.
    result->SetFunctionalConstants(constants);
    result->SetMeasurementModeInfo(IMeasurementModeInfoPtr());
    return result;
}

void CalibrationTemperatureCompensator::SetReferenceFromTransformator(
    ICalibrationTransformatorPtr reference) {
    if (!reference) {
        return;
    }
    const auto constants = compensatedConstantsOf(*reference);
    SetReferenceTransformator(ICalibrationTransformatorPtr(clone(reference)));
    // Without compensated constants the temperatures and factors set before stay in place, while
    // the reference and the mode information are replaced.
    if (constants) {
        referenceTemperatures_ = constants->GetTemperatures();
        temperatureFactors_ = constants->GetCorrectionFactors();
    }
    measurementModeInfo_ = reference->GetMeasurementModeInfo();
}

}  // namespace qorv::calibration::TemperatureCompensation
