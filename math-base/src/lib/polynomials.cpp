/*
 * Computes polynomial roots through LAPACK and, from them, the interval on which a polynomial
 * keeps increasing. polynomialRoots checks the count, allocates the arrays and hands them to the
 * worker, which fills the matrix, runs the solver and writes the result only on success.
 * monotonicPolyRange differentiates its input, checks the slope at x0, passes the derivative to
 * polynomialRoots and picks the real roots next to x0.
 */
#include "qorv/math/polynomials.hpp"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "qorv/diag/Raise.hpp"
#include "qorv/logging/LogRecord.hpp"

// LAPACK's Fortran entry point; gfortran passes the lengths of the two character arguments as
// trailing hidden arguments of type size_t.
extern "C" void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a,
                       const int* lda, double* wr, double* wi, double* vl, const int* ldvl,
                       double* vr, const int* ldvr, double* work, const int* lwork, int* info,
                       std::size_t jobvlLength, std::size_t jobvrLength);

namespace qorv::math {

namespace {

// DGEEV needs at least 3 doubles per root when no eigenvectors are wanted; a larger work array is
// allowed.
constexpr std::uint64_t kWorkPerRoot = 6;

// LAPACK takes the order as a Fortran INTEGER; a larger matrix could not be addressed.
void checkOrderFitsLapack(std::uint64_t m) {
    if (m > static_cast<std::uint64_t>(INT_MAX)) {
        QORV_RAISE_TRACED(std::out_of_range("Too many coefficients."));
    }
}

// Streams the coefficients of a polynomial, ascending, separated by one blank.
struct CoefficientList {
    // Held by reference, so the polynomial must outlive the list; callers build it inside a single
    // log statement.
    const vigra::PolynomialView<double>& polynomial;
};

std::ostream& operator<<(std::ostream& out, const CoefficientList& list) {
    const unsigned order = list.polynomial.order();
    for (unsigned k = 0; k <= order; ++k) {
        out << list.polynomial[k];
        if (k < order) {
            out << ' ';
        }
    }
    return out;
}

// Writes a blank after each root, the last one too, so an empty list prints nothing. The trace
// test compares this spacing exactly.
struct RootList {
    const std::vector<double>& roots;
};

std::ostream& operator<<(std::ostream& out, const RootList& list) {
    for (double root : list.roots) {
        out << root << ' ';
    }
    return out;
}

double horner(const vigra::PolynomialView<double>& p, double x) {
    double value = 0.0;
    // Tests k before decrementing it, so the unsigned index runs from the order down to 0 without
    // wrapping into a read. For 1 + 3x^2 at x = 2 the value goes 3, 6, 13.
    for (unsigned k = p.order() + 1; k-- > 0;) {
        value = value * x + p[k];
    }
    return value;
}

}  // namespace

namespace detail {

void polynomialRootsImpl(std::uint64_t n, const double* coefficients,
                         std::vector<std::complex<double>>& roots, double* matrix, double* wr,
                         double* wi, double* work) {
    // The worker may be called on its own: without a root there is no matrix to fill.
    if (n < 2) {
        QORV_RAISE_TRACED(std::out_of_range("Too few coefficients."));
    }
    const std::uint64_t m = n - 1;
    checkOrderFitsLapack(m);
    const double lead = coefficients[m];
    // Must precede the divisions by lead below. The comparison is exact, so a tiny nonzero lead is
    // accepted.
    if (lead == 0.0) {
        QORV_RAISE_TRACED(std::runtime_error("Highest-order coefficient must not be zero."));
    }
    // Caller-owned memory may hold anything, and the loop below sets only the subdiagonal and the
    // last column.
    std::fill(matrix, matrix + m * m, 0.0);
    // Column-major: entry (row i, column j) is matrix[j * m + i]; ones on the subdiagonal and the
    // normalised coefficients in the last column.
    for (std::uint64_t k = 0; k + 1 < m; ++k) {
        matrix[k * m + (k + 1)] = 1.0;
        matrix[(m - 1) * m + k] = -coefficients[k] / lead;
    }
    // Kept out of the loop because the last column has no subdiagonal entry. For a linear
    // polynomial the loop does not run and this is the whole matrix: -2 + x gives the single entry
    // 2.
    matrix[(m - 1) * m + (m - 1)] = -coefficients[m - 1] / lead;

    const char noVectors = 'N';
    const int order = static_cast<int>(m);
    const int one = 1;
    const int workLength = static_cast<int>(kWorkPerRoot * m);
    double unusedVectors = 0.0;
    int info = 0;
    // Overwrites matrix. With 'N' for both vector arguments their arrays are not referenced, but
    // their leading dimensions must still be at least 1.
    dgeev_(&noVectors, &noVectors, &order, matrix, &order, wr, wi, &unusedVectors, &one,
           &unusedVectors, &one, work, &workLength, &info, 1, 1);
    if (info != 0) {
        QORV_RAISE_TRACED(std::runtime_error("DGEEV failed."));
    }
    // First write to roots, placed after the last raise so that a failure leaves the caller's
    // values alone.
    roots.resize(m);
    for (std::uint64_t k = 0; k < m; ++k) {
        roots[k] = std::complex<double>(wr[k], wi[k]);
    }
}

}  // namespace detail

void polynomialRoots(std::uint64_t n, const double* coefficients,
                     std::vector<std::complex<double>>& roots) {
    // Checked before the subtraction: for n = 0, n - 1 would wrap to a huge unsigned size.
    if (n < 2) {
        QORV_RAISE_TRACED(std::out_of_range("Too few coefficients."));
    }
    const std::uint64_t m = n - 1;
    checkOrderFitsLapack(m);
    std::vector<double> matrix(m * m);
    std::vector<double> wr(m);
    std::vector<double> wi(m);
    std::vector<double> work(kWorkPerRoot * m);
    detail::polynomialRootsImpl(n, coefficients, roots, matrix.data(), wr.data(), wi.data(),
                                work.data());
}

std::pair<double, double> monotonicPolyRange(const vigra::Polynomial<double>& p, double x0) {
    const auto log = logging::Logger::getLogger("qorv.math.monotonicPolyRange");
    QORV_LOG(log, TRACE) << "f(x) poly: " << CoefficientList{p};

    vigra::Polynomial<double> derivative = p.getDerivative(1);
    QORV_LOG(log, TRACE) << "f'(x) poly: " << CoefficientList{derivative};

    // Written as a negation so that a NaN slope is refused too.
    if (!(horner(derivative, x0) > 0.0)) {
        QORV_RAISE_TRACED(
            std::runtime_error("Polynomial not strictly monotonously increasing at x0."));
    }

    // Drops leading coefficients that are exactly zero, which polynomialRoots would refuse. A
    // derivative of 1 0 0 shrinks to order 0, so no roots are sought.
    derivative.minimizeOrder(0.0);
    std::vector<double> realRoots;
    if (derivative.order() >= 1) {
        std::vector<std::complex<double>> roots;
        polynomialRoots(derivative.order() + 1, derivative.begin(), roots);
        for (const auto& root : roots) {
            // DGEEV gives real eigenvalues an imaginary part of exactly zero, so no tolerance is
            // needed.
            if (root.imag() == 0.0) {
                realRoots.push_back(root.real());
            }
        }
    }
    QORV_LOG(log, TRACE) << "Real roots: " << RootList{realRoots};

    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    if (realRoots.empty()) {
        return {-kInfinity, kInfinity};
    }
    std::sort(realRoots.begin(), realRoots.end());
    // Both searches skip roots equal to x0, keeping it strictly inside the interval. With roots 1,
    // 2, 3 and x0 = 1.5, both land on 2, and the element before it gives the lower bound 1.
    const auto above = std::upper_bound(realRoots.begin(), realRoots.end(), x0);
    const double upper = above == realRoots.end() ? kInfinity : *above;
    const auto below = std::lower_bound(realRoots.begin(), realRoots.end(), x0);
    const double lower = below == realRoots.begin() ? -kInfinity : *(below - 1);
    return {lower, upper};
}

}  // namespace qorv::math
