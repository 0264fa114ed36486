/*
 * Finds a zero of a function in an interval with Brent's method: bisection, replaced by a secant
 * or inverse quadratic step when that promises to converge faster. Three points carry the state: b
 * is the best estimate, a the previous one, and c the far end of the bracket.
 */
#include "qorv/calibration/Transformation/FindZeroInRange.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace qorv::calibration::Transformation {

// The caller has to pass ends at which f differs in sign, since the halving relies on a bracketed
// zero. If given, *iterations receives the number of steps; a value equal to maxIterations means
// that the tolerance was not confirmed.
double findZeroInRange(double a, double b, const std::function<double(double)>& f, double tol,
                       std::uint32_t maxIterations, std::uint32_t* iterations) {
    std::uint32_t localCount = 0;
    std::uint32_t& count = iterations != nullptr ? *iterations : localCount;
    count = 0;
    if (tol < 0.0) {
        throw std::runtime_error("findZeroInRange(): tol < 0.");
    }
    if (b <= a) {
        throw std::runtime_error("findZeroInRange(): b <= a.");
    }
    constexpr double kTwoEpsilon = 2.0 * std::numeric_limits<double>::epsilon();
    double fa = f(a);
    double fb = f(b);
    double c = a;
    double fc = fa;
    while (count < maxIterations) {
        const double prevStep = b - a;
        // Keep b the best estimate and c the other end of the bracket.
        if (std::abs(fc) < std::abs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tolAct = kTwoEpsilon * std::abs(b) + tol / 2.0;
        double newStep = (c - b) / 2.0;
        if (std::abs(newStep) <= tolAct || fb == 0.0) {
            return b;
        }
        if (std::abs(prevStep) >= tolAct && std::abs(fa) > std::abs(fb)) {
            const double cb = c - b;
            double p;
            double q;
            // Only two distinct points exist here. With a = c = 0, fa = -2, b = 1 and fb = 1, p /
            // q becomes 0.5 / -1.5, so b moves from 1 to 2/3.
            if (a == c) {
                const double t1 = fb / fa;  // secant
                p = cb * t1;
                q = 1.0 - t1;
            } else {
                q = fa / fc;  // inverse quadratic interpolation
                const double t1 = fb / fc;
                const double t2 = fb / fa;
                p = t2 * (cb * q * (q - t1) - (b - a) * (t1 - 1.0));
                q = (q - 1.0) * (t1 - 1.0) * (t2 - 1.0);
            }
            // The sign goes into q, so that p is not negative and the tests below can compare
            // without dividing.
            if (p > 0.0) {
                q = -q;
            } else {
                p = -p;
            }
            // Interpolation must stay within about three quarters of the way to c and under half
            // the previous step; otherwise the bisection step stands.
            if (p < 0.75 * cb * q - std::abs(tolAct * q) / 2.0 &&
                p < std::abs(prevStep * q / 2.0)) {
                newStep = p / q;
            }
        }
        // A smaller move could leave b unchanged in floating point, so the step is at least the
        // tolerance.
        if (std::abs(newStep) < tolAct) {
            newStep = newStep > 0.0 ? tolAct : -tolAct;
        }
        a = b;
        fa = fb;
        b += newStep;
        fb = f(b);
        // The new b lies on c's side of the zero, so the previous estimate becomes the other end
        // of the bracket.
        if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0)) {
            c = a;
            fc = fa;
        }
        ++count;
    }
    return b;
}

}  // namespace qorv::calibration::Transformation
