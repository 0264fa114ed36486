/*
 * Takes the time delay, time base and C0 out of a TOF calibration once, at construction, and
 * raises a runtime_error if the transformator is null, the physical constants are not TOF, or the
 * functional constants are neither TOF1 nor TOF2.
 */
#include "qorv/calibration/Utilities/TofTransformatorInfo.hpp"

#include <stdexcept>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::calibration {

TofTransformatorInfo::TofTransformatorInfo(const ICalibrationTransformatorPtr& transformator)
    : transformator_(transformator) {
    if (!transformator_) {
        QORV_RAISE_TRACED(std::runtime_error("No m/z trafo available."));
    }
    // The dynamic cast gives null for constants of another kind and for a null pointer alike, so
    // the one check below also covers a calibration without physical constants.
    const auto physical = boost::dynamic_pointer_cast<ICalibrationConstantsPhysicalTOF>(
        transformator_->GetPhysicalConstants());
    if (!physical) {
        QORV_RAISE_TRACED(std::runtime_error("No TOF physical constants available."));
    }
    timeDelay_ = physical->GetTimeDelay();
    timeBase_ = physical->GetTimeBase();

    const auto functional = transformator_->GetFunctionalConstants();
    if (const auto tof1 =
            boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF1>(functional)) {
        c0_ = tof1->GetC0();
    } else if (const auto tof2 =
                   boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF2>(functional)) {
        c0_ = tof2->GetC0();
    } else {
        QORV_RAISE_TRACED(std::runtime_error("Expected TOF1 or TOF2 functional constants."));
    }
}

}  // namespace qorv::calibration
