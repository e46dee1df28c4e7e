// Real roots of polynomials in one unknown: closed forms for degrees 2, 3 and 4, and a
// Sturm-sequence solver for any degree up to MAX_POLYNOMIAL_ORDER that isolates each
// root in an interval (by default (0, STURM_MAX_ROOT)) and refines it by regula falsi,
// with bisection as the fallback. Coefficient arrays list the highest power first: c[0] t^n + ... + c[n].
// Root arrays hold ROOT_ARRAY_SIZE entries. Every solver drops roots that are not
// finite. Nothing is allocated: all work arrays live on the stack of one solve.
#pragma once

namespace zorvex {

constexpr int MAX_POLYNOMIAL_ORDER = 15;
constexpr int ROOT_ARRAY_SIZE = 16;

// The Sturm solver looks for roots in (0, STURM_MAX_ROOT) only.
constexpr double STURM_MAX_ROOT = 1e7;

// The working record of the Sturm solver: coefficients[i] is the coefficient of t^i
// (lowest power first).
struct Polynomial {
    int order = 0;
    double coefficients[MAX_POLYNOMIAL_ORDER + 1] = {};
};

// c[0] t^2 + c[1] t + c[2]: answers 0 to 2 roots, (-b + s)/2a before (-b - s)/2a.
int solve_quadratic(const double c[3], double roots[]);
// c[0] t^3 + ... + c[3]: answers 3 roots (the trigonometric branch, a triple root
// three times) or 1, or the quadratic's count when c[0] is 0.
int solve_cubic(const double c[4], double roots[]);
// c[0] t^4 + ... + c[4]: answers 0 to 4 roots. The quartic is solved for an unknown
// rescaled by a power of two to the size of its roots (so without rounding), by the
// closed form; a constant term far below the rest (its root next to 0 and the other
// roots more than 2^16 apart) by dividing out that root and solving the cubic left; other
// roots of sizes more than 2^16 apart by the Sturm solver over all real roots. No
// coefficient is ever dropped. A zero leading coefficient leaves the cubic; a constant
// term of exactly 0 leaves out the root 0.
int solve_quartic(const double c[5], double roots[]);
// c[0] t^order + ... + c[order]: answers the distinct roots found in (0, STURM_MAX_ROOT),
// in increasing order, at most MAX_POLYNOMIAL_ORDER of them. An order outside 1 to
// MAX_POLYNOMIAL_ORDER or a zero leading coefficient answers no roots.
int sturm_solve(int order, const double c[], double roots[]);
// The same for the roots in (low, high). The polynomial is solved for an unknown
// rescaled by a power of two to the size of its roots, so that the convergence tests
// are relative to the polynomial's own scale.
int sturm_solve_between(int order, const double c[], double low, double high, double roots[]);
// The polynomial with coefficients[i] of x^i (lowest power first), by Horner's rule.
double evaluate_polynomial(double x, int order, const double coefficients[]);

}  // namespace zorvex
