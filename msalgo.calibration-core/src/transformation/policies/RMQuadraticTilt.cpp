/*
 * Inverts raw = c0 + c1*x + c2*x*x on the branch where raw rises with x, and continues beyond the
 * vertex on a mirrored branch, so raw values the parabola does not reach still get a result. The
 * solvers take the constants as arguments and hold no state; the policy only caches them.
 */
#include "qorv/calibration/Transformation/policies/RMQuadraticTilt.hpp"

#include <cmath>
#include <stdexcept>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalComputationQuadratic.hpp"
#include "qorv/diag/Raise.hpp"
#include "transformation/policies/PolicyErrors.hpp"

namespace qorv::calibration::Transformation {

// Solves c1*x + d = 0 for a rising line only: c1 = 2 and d = -6 give 3. Falling and constant lines
// raise.
double solveFlippedContinuedQuadraticEquationDegenerate(double c1, double d) {
    if (c1 > 0.0) {
        return -(d / c1);
    }
    if (c1 < 0.0) {
        QORV_RAISE_TRACED(std::runtime_error("Case b*x + c with negative slope."));
    }
    QORV_RAISE_TRACED(std::runtime_error("Polynomial is constant."));
}

double solveFlippedContinuedQuadraticEquation(double c0, double c1, double c2, double raw) {
    const double d = c0 - raw;
    const double a = c2;
    const double b = c1;
    if (a == 0.0) {
        return solveFlippedContinuedQuadraticEquationDegenerate(b, d);
    }
    const double discriminant = b * b - (a * 4.0) * d;
    if (discriminant >= 0.0) {
        // The root on the rising branch, (-b + sqrt(D)) / 2a, in the form without cancellation.
        const double root = std::sqrt(discriminant);
        // The sign of b picks the form in which root and b add up in magnitude. With c0 = 0, b =
        // 3, a = 1 and raw = 4, d is -4, D is 25 and the result -4 / (8 * -0.5) = 1.
        return b >= 0.0 ? d / ((root + b) * -0.5) : (b - root) * -0.5 / a;
    }
    // Beyond the vertex value: the point of the reflected branch, (-b - sqrt(-D)) / 2a.
    const double root = std::sqrt(-discriminant);
    // With c0 = 0, b = 2, a = 1 and raw = -2, D is -4, root is 2 and the result -2, left of the
    // vertex at -1.
    return b <= 0.0 ? (d - b * b / (a + a)) / ((root - b) * -0.5) : -((-b - root) * -0.5 / a);
}

void RMQuadraticTilt::UpdateFunctionalConstants(ICalibrationConstantsFunctionalPtr functional) {
    const auto quadratic =
        boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalComputationQuadratic>(
            functional);
    if (!quadratic) {
        QORV_RAISE_TRACED(std::invalid_argument(detail::wrongConstantsText(
            "qorv::calibration::Transformation::RMQuadraticTilt::UpdateFunctionalConstants(const "
            "ICalibrationConstantsFunctionalPtr funConsts):",
            "funConsts is not of type ICalibrationConstantsFunctionalComputationQuadratic.")));
    }
    const double c2 = quadratic->GetC2();
    const double c0 = quadratic->GetC0();
    const double c1 = quadratic->GetC1();
    c0_ = c0;
    c1_ = c1;
    c2_ = c2;
}

}  // namespace qorv::calibration::Transformation
