/*
 * Loads the constants of the quadratic policy and derives from c1 the values that depend on the
 * constants alone, once per update instead of once per converted value.
 */
#include "qorv/calibration/Transformation/policies/RMQuadratic.hpp"

#include <stdexcept>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalComputationQuadratic.hpp"
#include "qorv/diag/Raise.hpp"
#include "transformation/policies/PolicyErrors.hpp"

namespace qorv::calibration::Transformation {

template <class S>
void RMQuadratic<S>::UpdateFunctionalConstants(ICalibrationConstantsFunctionalPtr functional) {
    const auto quadratic =
        boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalComputationQuadratic>(
            functional);
    if (!quadratic) {
        QORV_RAISE_TRACED(std::invalid_argument(detail::wrongConstantsText(
            "qorv::calibration::Transformation::RMQuadratic::UpdateFunctionalConstants(const "
            "ICalibrationConstantsFunctionalPtr funConsts):",
            "funConsts is not of type ICalibrationConstantsFunctionalComputationQuadratic.")));
    }
    const double c0 = quadratic->GetC0();
    const double c1 = quadratic->GetC1();
    const double c2 = quadratic->GetC2();
    const double quadraticFactor = quadratic->GetQuadraticFactor();
    c0_ = c0;
    c1_ = c1;
    c2_ = c2;
    quadraticFactor_ = quadraticFactor;
    // Zero counts as positive, so the sign is never 0.
    signOfC1_ = c1 < 0.0 ? -1.0 : 1.0;
    // b_ is the linear coefficient of the equation to solve: the signed root of c1 for SquareRoot,
    // c1 itself otherwise. For c1 >= 0 discriminantBase_ is its square: c1 = 4 gives 2 and 4 with
    // SquareRoot, 4 and 16 with NoSquareRoot.
    if constexpr (std::is_same_v<S, SquareRoot>) {
        b_ = signedSqrt(c1);
        discriminantBase_ = c1;
    } else {
        b_ = c1;
        discriminantBase_ = c1 * c1;
    }
}

template class RMQuadratic<SquareRoot>;
template class RMQuadratic<NoSquareRoot>;

}  // namespace qorv::calibration::Transformation
