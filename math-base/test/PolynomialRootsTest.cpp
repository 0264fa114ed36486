/*
 * Tests polynomialRoots on refused input, on two small polynomials with known answers, and on
 * random ones. The random test picks the roots first, expands them into coefficients, solves for
 * the roots again and matches the two sets. It also checks the order of conjugate pairs, which
 * callers may rely on.
 */
#include "qorv/math/polynomials.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using qorv::math::polynomialRoots;
using Roots = std::vector<std::complex<double>>;

// Coefficients (ascending) of lead * prod(x - r) over the given roots, expanded in long double.
std::vector<double> expand(const std::vector<std::complex<long double>>& roots, long double lead) {
    // Starts with the constant lead and multiplies by (x - r) once per root: c[k] moves up to
    // next[k + 1], and r * c[k] is subtracted from next[k]. Roots 1 and 2 with lead 1 give {1},
    // then {-1, 1}, then {2, -3, 1}.
    std::vector<std::complex<long double>> c{lead};
    for (const auto& r : roots) {
        std::vector<std::complex<long double>> next(c.size() + 1);
        for (std::size_t k = 0; k < c.size(); ++k) {
            next[k + 1] += c[k];
            next[k] -= r * c[k];
        }
        c.swap(next);
    }
    std::vector<double> out;
    for (const auto& v : c) {
        // Dropping the imaginary part is right only if each complex root comes with its conjugate,
        // so that the imaginary parts cancel.
        out.push_back(static_cast<double>(v.real()));
    }
    return out;
}

TEST(PolynomialRoots, RejectsTooFewCoefficientsAndZeroLeadWithoutTouchingRoots) {
    // A recognisable value that must survive both refused calls below.
    Roots roots{{7.0, 7.0}};
    const double one[] = {3.0};
    try {
        polynomialRoots(1, one, roots);
        FAIL() << "nothing raised";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Too few coefficients.");
    }
    const double zeroLead[] = {3.0, 0.0};
    try {
        polynomialRoots(2, zeroLead, roots);
        FAIL() << "nothing raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Highest-order coefficient must not be zero.");
    }
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0], std::complex<double>(7.0, 7.0));

    // The worker on its own, with arrays sized for no root at all.
    std::vector<double> none;
    // The empty vectors offer no element to write, so the count has to be refused before the
    // arrays are used.
    for (std::uint64_t n : {0u, 1u}) {
        try {
            qorv::math::detail::polynomialRootsImpl(n, one, roots, none.data(), none.data(),
                                                    none.data(), none.data());
            ADD_FAILURE() << "nothing raised for " << n;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Too few coefficients.");
        }
    }
    EXPECT_EQ(roots.size(), 1u);
}

TEST(PolynomialRoots, SmallCases) {
    Roots roots;
    const double linear[] = {-2.0, 1.0};
    polynomialRoots(2, linear, roots);
    ASSERT_EQ(roots.size(), 1u);
    // Exact equality works here because the matrix is the single entry 2, which is its own
    // eigenvalue.
    EXPECT_EQ(roots[0], std::complex<double>(2.0, 0.0));

    const double quadratic[] = {1.0, 0.0, 1.0};
    polynomialRoots(3, quadratic, roots);
    ASSERT_EQ(roots.size(), 2u);
    // The roots of x^2 + 1 are i and -i; the checks by index also fix that the positive imaginary
    // part comes first.
    EXPECT_DOUBLE_EQ(roots[0].real(), 0.0);
    EXPECT_DOUBLE_EQ(roots[0].imag(), 1.0);
    EXPECT_DOUBLE_EQ(roots[1].real(), 0.0);
    EXPECT_DOUBLE_EQ(roots[1].imag(), -1.0);
}

// Polynomials built from known roots (real ones and conjugate pairs, kept apart so that the
// problem is well conditioned) must give those roots back, pairs adjacent and positive first.
TEST(PolynomialRoots, RandomPolynomialsGiveBackTheirRoots) {
    // A fixed seed repeats the same cases on each run, so a reported degree and trial can be
    // reproduced.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> coordinate(-3.0, 3.0);
    std::uniform_real_distribution<double> leadMagnitude(0.2, 5.0);
    for (int degree = 1; degree <= 8; ++degree) {
        for (int trial = 0; trial < 40; ++trial) {
            std::vector<std::complex<long double>> expected;
            auto farFromOthers = [&](std::complex<long double> z) {
                return std::all_of(expected.begin(), expected.end(),
                                   [&](const auto& r) { return std::abs(r - z) > 0.4L; });
            };
            while (static_cast<int>(expected.size()) < degree) {
                // A pair is drawn only while two places are left, so the list ends at exactly
                // `degree` roots.
                const bool pair = degree - static_cast<int>(expected.size()) >= 2 && rng() % 2;
                std::complex<long double> z(coordinate(rng), pair ? std::abs(coordinate(rng)) : 0);
                // Keeps a root at least 0.6 from its own conjugate. farFromOthers cannot check
                // that, as neither is in the list yet.
                if (pair && z.imag() < 0.3L) {
                    continue;
                }
                if (!farFromOthers(z) || (pair && !farFromOthers(std::conj(z)))) {
                    continue;
                }
                expected.push_back(z);
                if (pair) {
                    expected.push_back(std::conj(z));
                }
            }
            // The magnitude starts at 0.2, so the lead is never zero, and both signs occur.
            const long double lead = (rng() % 2 ? 1 : -1) * leadMagnitude(rng);
            const std::vector<double> c = expand(expected, lead);
            Roots roots;
            polynomialRoots(c.size(), c.data(), roots);
            ASSERT_EQ(roots.size(), static_cast<std::size_t>(degree));

            // Steps over a pair in one go through the extra ++k. A root with a negative imaginary
            // part that comes first, or without its partner, reaches the else branch and fails.
            for (std::size_t k = 0; k < roots.size(); ++k) {
                if (roots[k].imag() > 0.0) {
                    ASSERT_LT(k + 1, roots.size());
                    EXPECT_EQ(roots[k + 1], std::conj(roots[k])) << "degree " << degree;
                    ++k;
                } else {
                    EXPECT_EQ(roots[k].imag(), 0.0) << "unpaired complex root, degree " << degree;
                }
            }
            // The solver's order differs from the drawing order, so each expected root takes the
            // nearest unused result. Marking results as used stops one of them from standing in
            // for two roots. Expected roots lie more than 0.4 apart, far beyond the 1e-8
            // tolerance, so accurate results cannot be mismatched.
            std::vector<bool> used(roots.size(), false);
            for (const auto& r : expected) {
                std::size_t best = 0;
                // Stays infinite if no unused result compares closer, as with NaN roots, and the
                // check below then fails.
                double bestDistance = INFINITY;
                for (std::size_t k = 0; k < roots.size(); ++k) {
                    const double distance =
                        std::abs(roots[k] - std::complex<double>(static_cast<double>(r.real()), static_cast<double>(r.imag())));
                    if (!used[k] && distance < bestDistance) {
                        best = k;
                        bestDistance = distance;
                    }
                }
                used[best] = true;
                EXPECT_LT(bestDistance, 1e-8) << "degree " << degree << " trial " << trial;
            }
        }
    }
}

}  // namespace
