/*
 * Loads c0 and c1 into the linear policy, with one template body for the square-root and the plain
 * variant; null or constants of another kind raise invalid_argument.
 */
#include "qorv/calibration/Transformation/policies/RMLinear.hpp"

#include <stdexcept>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalComputationLinear.hpp"
#include "qorv/diag/Raise.hpp"
#include "transformation/policies/PolicyErrors.hpp"

namespace qorv::calibration::Transformation {

template <class S>
void RMLinear<S>::UpdateFunctionalConstants(ICalibrationConstantsFunctionalPtr functional) {
    const auto linear =
        boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalComputationLinear>(functional);
    if (!linear) {
        QORV_RAISE_TRACED(std::invalid_argument(detail::wrongConstantsText(
            "qorv::calibration::Transformation::RMLinear::UpdateFunctionalConstants(const "
            "ICalibrationConstantsFunctionalPtr funConsts):",
            "funConsts is not of type ICalibrationConstantsFunctionalComputationLinear.")));
    }
    // Read both first, then store, so a throwing getter cannot leave a mixed pair.
    const double c0 = linear->GetC0();
    const double c1 = linear->GetC1();
    c0_ = c0;
    c1_ = c1;
}

// The template body is visible only in this file, so a further variant needs its own line here or
// its users fail to link.
template class RMLinear<SquareRoot>;
template class RMLinear<NoSquareRoot>;

}  // namespace qorv::calibration::Transformation
