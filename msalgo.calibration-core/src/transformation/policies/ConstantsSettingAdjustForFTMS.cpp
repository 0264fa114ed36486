/*
 * Copies the raw mode and the calibration mode from the functional to the physical FTMS constants,
 * so that both sets agree.
 */
#include "qorv/calibration/Transformation/policies/ConstantsSettingAdjustForFTMS.hpp"

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsFunctionalFTMS.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalFTMS.hpp"

namespace qorv::calibration::Transformation {

void ConstantsSettingAdjustForFTMS::OnConstantsSet(
    const ICalibrationConstantsFunctionalPtr& functional,
    const ICalibrationConstantsPhysicalPtr& physical) const {
    const auto physicalFtms =
        boost::dynamic_pointer_cast<ICalibrationConstantsPhysicalFTMS>(physical);
    const auto functionalFtms =
        boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalFTMS>(functional);
    // A null pointer or a non-FTMS set on either side ends the call without an error and without a
    // change.
    if (!physicalFtms || !functionalFtms) {
        return;
    }
    // Writes into the caller's own object, so every other holder of it sees the new modes.
    physicalFtms->SetFtmsRawMode(functionalFtms->GetFtmsRawMode());
    physicalFtms->SetCalibMode(functionalFtms->GetCalibMode());
}

}  // namespace qorv::calibration::Transformation
