/*
 * Extracts the one constant the shift policy needs, C4, from functional constants of the shift
 * kind; it returns the value and stores nothing.
 */
#include "qorv/calibration/Transformation/policies/RMShift.hpp"

#include <stdexcept>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalComputationShift.hpp"
#include "qorv/diag/Raise.hpp"
#include "transformation/policies/PolicyErrors.hpp"

namespace qorv::calibration::Transformation {

double readMassShift(const ICalibrationConstantsFunctionalPtr& functional) {
    const auto shift =
        boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalComputationShift>(functional);
    // Null and constants of another kind end here alike. The message names
    // RMShift::UpdateFunctionalConstants, not this function, so search for that name when tracing
    // the error.
    if (!shift) {
        QORV_RAISE_TRACED(std::invalid_argument(detail::wrongConstantsText(
            "qorv::calibration::Transformation::RMShift::UpdateFunctionalConstants(const "
            "ICalibrationConstantsFunctionalPtr funConsts):",
            "funConsts is not of type ICalibrationConstantsFunctionalComputationShift.")));
    }
    return shift->GetC4();
}

}  // namespace qorv::calibration::Transformation
