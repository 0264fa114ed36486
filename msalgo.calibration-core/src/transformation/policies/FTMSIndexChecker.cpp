/*
 * Reads the size from FTMS physical constants and keeps it as a double in the policy's bound.
 */
#include "qorv/calibration/Transformation/policies/FTMSIndexChecker.hpp"

#include <stdexcept>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsPhysicalFTMS.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::calibration::Transformation {

void FTMSIndexChecker::UpdatePhysicalConstants(const ICalibrationConstantsPhysicalPtr& physical) {
    const auto ftms = boost::dynamic_pointer_cast<ICalibrationConstantsPhysicalFTMS>(physical);
    // The cast also gives null for a null pointer, so absent constants raise the same logic_error
    // as those of another kind, and sizeBound_ keeps its former value.
    if (!ftms) {
        QORV_RAISE_TRACED(std::logic_error(
            "qorv::calibration::Transformation::FTMSIndexChecker::UpdatePhysicalConstants("
            "ICalibrationConstantsPhysicalPtr physConsts): This function can only be used with "
            "ICalibrationConstantsPhysicalFTMSPtr objects."));
    }
    sizeBound_ = static_cast<double>(ftms->GetSize());
}

}  // namespace qorv::calibration::Transformation
