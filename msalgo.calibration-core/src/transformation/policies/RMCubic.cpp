/*
 * Converts a time to a mass by solving a cubic in s, the signed square root of the mass, with c0_,
 * b_, c2_ and c3_ as its coefficients. UpdateFunctionalConstants has to run first, since it
 * derives the sign, b_ and the discriminant base that RawToMass hands to the quadratic solver.
 * That root is the estimate, into which the cubic term is then worked.
 */
#include "qorv/calibration/Transformation/policies/RMCubic.hpp"

#include <algorithm>
#include <stdexcept>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalComputationCubic.hpp"
#include "qorv/calibration/Transformation/policies/QuadraticRoot.hpp"
#include "qorv/diag/Raise.hpp"
#include "transformation/policies/PolicyErrors.hpp"

namespace qorv::calibration::Transformation {

void RMCubic<SquareRoot>::UpdateFunctionalConstants(ICalibrationConstantsFunctionalPtr functional) {
    const auto cubic =
        boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalComputationCubic>(functional);
    if (!cubic) {
        QORV_RAISE_TRACED(std::invalid_argument(detail::wrongConstantsText(
            "qorv::calibration::Transformation::RMCubic::UpdateFunctionalConstants(const "
            "ICalibrationConstantsFunctionalPtr funConsts):",
            "funConsts is not of type ICalibrationConstantsFunctionalComputationCubic.")));
    }
    const double c0 = cubic->GetC0();
    const double a1 = cubic->GetC1();
    const double c2 = cubic->GetC2();
    const double c3 = cubic->GetC3();
    c0_ = c0;
    c2_ = c2;
    c3_ = c3;
    signOfA1_ = a1 < 0.0 ? -1.0 : 1.0;
    b_ = signedSqrt(a1);
    discriminantBase_ = a1;
}

double RMCubic<SquareRoot>::RawToMass(double t) const {
    const double s0 = stableQuadraticRoot(t, c0_, c2_, signOfA1_, b_, discriminantBase_);
    double s = s0;
    // Without a cubic term the quadratic root already is the solution. An estimate at or below
    // zero is squared and returned unrefined too.
    if (s0 > 0.0 && c3_ != 0.0) {
        // Scale the estimate by the ratio of the wanted to its own time, then two Newton steps
        // with the slope at the scaled estimate: a fixed cost per value.
        const double t0 = std::max(MassToRaw(s0 * s0), kMinimumEstimatedTime);
        const double s1 = s0 * t / t0;
        // Derivative of the cubic in nested form: c3 = 1, c2 = 2, b = 3 and s1 = 2 give (6 + 4) *
        // 2 + 3 = 23. Both steps below divide by it.
        const double slope = (3.0 * c3_ * s1 + 2.0 * c2_) * s1 + b_;
        const double s2 = s1 - (MassToRaw(signedSquare(s1)) - t) / slope;
        s = s2 - (MassToRaw(signedSquare(s2)) - t) / slope;
    }
    return signedSquare(s);
}

}  // namespace qorv::calibration::Transformation
