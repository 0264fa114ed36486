#pragma once

// Roots of real polynomials and the monotonic range of a polynomial around a point.

#include <complex>
#include <cstdint>
#include <utility>
#include <vector>

#include <vigra/polynomial.hxx>

namespace qorv::math {

// All n - 1 complex roots of c[0] + c[1]*x + ... + c[n-1]*x^(n-1), as the eigenvalues of the
// companion matrix in the order LAPACK's DGEEV returns them (a conjugate pair is adjacent, the
// root with the positive imaginary part first). Raises std::out_of_range "Too few coefficients."
// for n < 2, std::runtime_error "Highest-order coefficient must not be zero." when c[n-1] == 0.0
// and std::runtime_error "DGEEV failed." when the eigenvalue solver fails. `roots` is left as it
// was when anything is raised.
void polynomialRoots(std::uint64_t n, const double* coefficients,
                     std::vector<std::complex<double>>& roots);

// The widest open interval around x0 on which p is monotonic: bounded by the nearest real roots
// of p' below and above x0, -inf or +inf where there is none. Raises std::runtime_error
// "Polynomial not strictly monotonously increasing at x0." unless p'(x0) > 0. Logs at TRACE on
// "qorv.math.monotonicPolyRange".
std::pair<double, double> monotonicPolyRange(const vigra::Polynomial<double>& p, double x0);

namespace detail {

// The worker of polynomialRoots on caller-owned arrays: the companion matrix ((n-1)^2 doubles,
// column-major), the real and imaginary parts (n-1 each) and DGEEV's work array (6*(n-1)).
void polynomialRootsImpl(std::uint64_t n, const double* coefficients,
                         std::vector<std::complex<double>>& roots, double* matrix, double* wr,
                         double* wi, double* work);

}  // namespace detail

}  // namespace qorv::math
