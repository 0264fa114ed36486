/*
 * Refreshes the two cached coefficients of the linear index policy from physical constants; a null
 * pointer or constants of another kind raise invalid_argument.
 */
#include "qorv/calibration/Transformation/policies/RILinear.hpp"

#include <stdexcept>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsPhysicalLinear.hpp"
#include "qorv/diag/Raise.hpp"
#include "transformation/policies/PolicyErrors.hpp"

namespace qorv::calibration::Transformation {

void RILinear::UpdatePhysicalConstants(ICalibrationConstantsPhysicalPtr physical) {
    const auto linear = boost::dynamic_pointer_cast<ICalibrationConstantsPhysicalLinear>(physical);
    if (!linear) {
        QORV_RAISE_TRACED(std::invalid_argument(detail::wrongConstantsText(
            "qorv::calibration::Transformation::RILinear::UpdatePhysicalConstants(const "
            "ICalibrationConstantsPhysicalPtr funConsts):",
            "funConsts is not of type ICalibrationConstantsPhysicalLinearPtr.")));
    }
    // Both getters run before either member is written: if one throws, a0_ and a1_ still belong to
    // the same former set.
    const double a0 = linear->GetA0();
    const double a1 = linear->GetA1();
    a0_ = a0;
    a1_ = a1;
}

}  // namespace qorv::calibration::Transformation
