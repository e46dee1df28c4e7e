#include "geometry/polynomial_solvers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace zorvex {

namespace {

constexpr double ZERO_THRESHOLD = 1e-20;
constexpr double CONVERGENCE = 1e-10;
constexpr int MAX_ITERATIONS = 50;

// A Sturm sequence: entry 0 is the polynomial, entry 1 its scaled derivative, each
// further entry the negated remainder of the two before it, down to a constant.
using Sturm_Sequence = Polynomial[MAX_POLYNOMIAL_ORDER + 1];

// Moves the finite roots to the front, keeping their order; answers how many remain.
// Nearly vanishing leading coefficients can overflow the closed forms into inf or NaN.
int keep_finite_roots(double roots[], int count)
{
    int kept = 0;
    for (int i = 0; i < count; i++) {
        if (std::isfinite(roots[i])) roots[kept++] = roots[i];
    }
    return kept;
}

// The sizes of roots below are binary exponents divided by an order, counted in
// 1/EXPONENT_SHARES of one, which every order divides: whole numbers, found without
// dividing. (Exponents lie within 2046 of each other, so products stay far inside 64 bits.)
constexpr std::int64_t EXPONENT_SHARES = 360360;
constexpr auto SHARES_PER_ORDER = [] {
    std::array<std::int64_t, MAX_POLYNOMIAL_ORDER + 1> shares{};
    for (int i = 1; i <= MAX_POLYNOMIAL_ORDER; i++) shares[i] = EXPONENT_SHARES / i;
    return shares;
}();

// Roots further apart than 2^16 are found by the Sturm solver: the closed forms would give
// the small ones only to within rounding of the large ones.
constexpr std::int64_t ROOT_SPREAD_LIMIT = 16 * EXPONENT_SHARES;

// The binary exponent of x's leading bit, read from its bits, for a normal number; -1023
// for 0 and the subnormal numbers (a coefficient of 0 counts as one far below the rest),
// 1024 for those that are not finite.
int binary_exponent(double x)
{
    return static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7ff) - 1023;
}

// 2^k for k from -1022 to 1023, a normal number.
double power_of_two(int k)
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

bool normal_power(int k)
{
    return k >= -1022 && k <= 1023;
}

// x times 2^k, by one multiplication while 2^k is a normal number: exact, as std::ldexp,
// unless the product leaves the normal range.
double times_power_of_two(double x, int k)
{
    return normal_power(k) ? x * power_of_two(k) : std::ldexp(x, k);
}

// The polynomial c (c[0] not 0) rewritten for the unknown u = t / 2^scale, where 2^scale
// is the power of two nearest the bound max |c[i] / c[0]|^(1/i) on the size of its
// roots, and divided by a power of two that brings the leading coefficient into [1, 2).
// Every coefficient only changes its exponent, so nothing is rounded (barring underflow),
// and the roots of the result are all within a few units of 0. The binary exponents of
// the original coefficients are kept for root_spread.
struct Balanced {
    // Entries 0 to the order (at least 1) are set.
    int scale = 0;
    double c[MAX_POLYNOMIAL_ORDER + 1];
    int exponent[MAX_POLYNOMIAL_ORDER + 1];

    Balanced(int order, const double original[])
    {
        for (int i = 0; i <= order; i++) exponent[i] = binary_exponent(original[i]);
        const int normal = exponent[0];
        std::int64_t size = (exponent[1] - normal) * EXPONENT_SHARES;  // in shares
        for (int i = 2; i <= order; i++) size = std::max(size, (exponent[i] - normal) * SHARES_PER_ORDER[i]);
        scale = nearest_whole(size);
        // The powers 2^(-normal - i scale) run from the first to the last: all of them are
        // normal numbers when those two are.
        const int last = -normal - order * scale;
        if (normal_power(-normal) && normal_power(last)) {
            for (int i = 0; i <= order; i++) c[i] = original[i] * power_of_two(-normal - i * scale);
        } else {
            for (int i = 0; i <= order; i++) c[i] = std::ldexp(original[i], -normal - i * scale);
        }
    }
    // A root of the balanced polynomial as a root of the original one.
    double root(double u) const { return times_power_of_two(u, scale); }
    // A depth along the original unknown as one along the balanced one.
    double unknown(double t) const { return times_power_of_two(t, -scale); }

   private:
    // The whole number nearest a count of shares (halves upwards).
    static int nearest_whole(std::int64_t shares)
    {
        const std::int64_t lifted = shares + EXPONENT_SHARES / 2;
        const std::int64_t whole = lifted / EXPONENT_SHARES;
        return static_cast<int>(lifted < 0 && whole * EXPONENT_SHARES != lifted ? whole - 1 : whole);
    }
};

// How far apart (in shares of binary orders of magnitude) the largest and the smallest
// root of the polynomial's terms 0 to order (c[order] not 0) lie, as the coefficients'
// exponents tell them: the largest root is about max |c[i] / c[0]|^(1/i), the smallest
// about min |c[order] / c[order - i]|^(1/i). A coefficient far below the rest (rounding,
// as the t term of a blob's field at a sphere's rim, or of a torus seen from its nearest
// point) moves neither.
// The order is a template parameter so that the loop unrolls into a few integer steps.
template <int order>
std::int64_t root_spread(const Balanced& b)
{
    const int first = b.exponent[0];
    const int last = b.exponent[order];
    std::int64_t largest = (last - first) * SHARES_PER_ORDER[order];
    std::int64_t smallest = largest;
    for (int i = 1; i < order; i++) {
        largest = std::max(largest, (b.exponent[i] - first) * SHARES_PER_ORDER[i]);
        smallest = std::min(smallest, (last - b.exponent[i]) * SHARES_PER_ORDER[order - i]);
    }
    return largest - smallest;
}

// c[i] divided by the leading coefficient, or c[i] itself when that is exactly 1.
double normalised(const double c[], int i)
{
    return c[0] == 1.0 ? c[i] : c[i] / c[0];
}

int quadratic_roots(const double c[3], double roots[])
{
    const double a = c[0];
    const double b = c[1];
    const double k = c[2];
    if (a == 0.0) {
        if (b == 0.0) return 0;
        roots[0] = -k / b;
        return 1;
    }
    const double d = b * b - 4.0 * a * k;
    if (d < 0.0) return 0;
    if (std::fabs(d) < ZERO_THRESHOLD) {
        roots[0] = -b / (2.0 * a);
        return 1;
    }
    const double s = std::sqrt(d);
    roots[0] = (-b + s) / (2.0 * a);
    roots[1] = (-b - s) / (2.0 * a);
    return 2;
}

int cubic_roots(const double c[4], double roots[])
{
    if (c[0] == 0.0) return quadratic_roots(c + 1, roots);

    const double a1 = normalised(c, 1);
    const double a2 = normalised(c, 2);
    const double a3 = normalised(c, 3);
    const double q = (a1 * a1 - 3.0 * a2) * 0.1111111111111111;
    const double r = (2.0 * a1 * a1 * a1 - 9.0 * a1 * a2 + 27.0 * a3) * 0.018518518518518517;
    const double a = a1 / 3.0;
    const double q3 = q * q * q;

    if (q3 - r * r >= 0.0) {
        if (q <= 0.0) {
            // Q = R = 0: the triple root, where the angle below would be 0/0.
            roots[0] = roots[1] = roots[2] = -a;
            return 3;
        }
        // Rounding can push the cosine just past 1.
        const double theta = std::acos(std::clamp(r / std::sqrt(q3), -1.0, 1.0)) / 3.0;
        const double m = -2.0 * std::sqrt(q);
        roots[0] = m * std::cos(theta) - a;
        roots[1] = m * std::cos(theta + 2.0943951023931957) - a;
        roots[2] = m * std::cos(theta + 4.188790204786391) - a;
        return 3;
    }
    double big_a = std::pow(std::sqrt(r * r - q3) + std::fabs(r), 1.0 / 3.0);
    big_a = big_a + q / big_a;
    roots[0] = r >= 0.0 ? -big_a - a : big_a - a;
    return 1;
}

// The roots of one quadratic factor of the depressed quartic, shifted back by s; sign
// is -1 for the first factor and +1 for the second, e the factor's discriminant.
int quartic_factor_roots(double sign, double d1, double e, double s, double roots[])
{
    if (e == 0.0) {
        roots[0] = sign * 0.5 * d1 + s;
        return 1;
    }
    if (e < 0.0) return 0;
    const double root_e = std::sqrt(e);
    roots[0] = sign * 0.5 * (d1 + root_e) + s;
    roots[1] = sign * 0.5 * (d1 - root_e) + s;
    return 2;
}

// Ferrari's closed form, for a balanced quartic (constant term not 0) whose roots are
// within the spread limit of each other.
int closed_form_quartic_roots(const double c[5], double roots[])
{
    const double b1 = normalised(c, 1);
    const double b2 = normalised(c, 2);
    const double b3 = normalised(c, 3);
    const double b4 = normalised(c, 4);
    const double b1_2 = b1 * b1;
    const double p = -0.375 * b1_2 + b2;
    const double q = 0.125 * b1_2 * b1 - 0.5 * b1 * b2 + b3;
    const double r = -0.01171875 * b1_2 * b1_2 + 0.0625 * b1_2 * b2 - 0.25 * b1 * b3 + b4;

    const double resolvent[4] = {1.0, -0.5 * p, -r, 0.5 * r * p - 0.125 * q * q};
    double resolvent_roots[3];
    if (cubic_roots(resolvent, resolvent_roots) == 0) return 0;
    const double z = resolvent_roots[0];

    double d1 = 2.0 * z - p;
    if (d1 < 0.0) {
        if (d1 <= -1e-10) return 0;
        d1 = 0.0;
    }
    double d2;
    if (d1 < 1e-10) {
        d2 = z * z - r;
        if (d2 < 0.0) return 0;
        d2 = std::sqrt(d2);
    } else {
        d1 = std::sqrt(d1);
        d2 = 0.5 * q / d1;
    }
    const double q1 = d1 * d1;
    const double s = -0.25 * b1;

    const int first = quartic_factor_roots(-1.0, d1, q1 - 4.0 * (z - d2), s, roots);
    return first + quartic_factor_roots(1.0, d1, q1 - 4.0 * (z + d2), s, roots + first);
}

// The remainder of u divided by v (whose leading coefficient is +1 or -1) into r, with
// the leading coefficients below the zero threshold cleared; answers its order.
int remainder(const Polynomial& u, const Polynomial& v, Polynomial& r)
{
    r = u;
    const int d = u.order - v.order;
    if (v.coefficients[v.order] < 0.0) {
        for (int k = d - 1; k >= 0; k -= 2) r.coefficients[k] = -r.coefficients[k];
        for (int k = d; k >= 0; k--) {
            for (int j = v.order + k - 1; j >= k; j--) {
                r.coefficients[j] = -r.coefficients[j] - r.coefficients[v.order + k] * v.coefficients[j - k];
            }
        }
    } else {
        for (int k = d; k >= 0; k--) {
            for (int j = v.order + k - 1; j >= k; j--) {
                r.coefficients[j] -= r.coefficients[v.order + k] * v.coefficients[j - k];
            }
        }
    }
    int k = v.order - 1;
    while (k >= 0 && std::fabs(r.coefficients[k]) < ZERO_THRESHOLD) {
        r.coefficients[k] = 0.0;
        k--;
    }
    r.order = k < 0 ? 0 : k;
    return r.order;
}

// Fills entries 1 onwards from entry 0, whose leading coefficient is non-zero; answers
// the index of the last entry, a constant.
int build_sturm_sequence(Sturm_Sequence& sequence)
{
    const Polynomial& p = sequence[0];
    const int n = p.order;
    const double scale = std::fabs(n * p.coefficients[n]);
    sequence[1].order = n - 1;
    for (int i = 1; i <= n; i++) sequence[1].coefficients[i - 1] = i * p.coefficients[i] / scale;

    // Each remainder is of lower order than the entry before it, so a constant is
    // reached by entry n (entry 2 for n = 1), within the sequence's entries.
    int k = 2;
    for (; remainder(sequence[k - 2], sequence[k - 1], sequence[k]) != 0; k++) {
        Polynomial& entry = sequence[k];
        const double divisor = -std::fabs(entry.coefficients[entry.order]);
        for (int i = 0; i <= entry.order; i++) entry.coefficients[i] /= divisor;
    }
    sequence[k].coefficients[0] = -sequence[k].coefficients[0];
    return k;
}

// Counts a sign change between consecutive values when the earlier is exactly 0 or
// the two differ in sign.
struct Sign_Change_Counter {
    int changes = 0;
    double last = 0.0;
    bool started = false;
    void add(double value)
    {
        if (started && (last == 0.0 || last * value < 0.0)) changes++;
        last = value;
        started = true;
    }
};

int count_sign_changes(const Sturm_Sequence& sequence, int last, double x)
{
    Sign_Change_Counter counter;
    for (int i = 0; i <= last; i++) {
        counter.add(evaluate_polynomial(x, sequence[i].order, sequence[i].coefficients));
    }
    return counter.changes;
}

// Regula falsi with the Illinois halving; answers false when the values at a and b
// have the same sign or 50 steps do not converge.
bool regula_falsi(const Polynomial& p, double a, double b, double& root)
{
    double fa = evaluate_polynomial(a, p.order, p.coefficients);
    double fb = evaluate_polynomial(b, p.order, p.coefficients);
    if (fa * fb > 0.0) return false;
    if (std::fabs(fa) < ZERO_THRESHOLD) {
        root = a;
        return true;
    }
    if (std::fabs(fb) < ZERO_THRESHOLD) {
        root = b;
        return true;
    }
    double last = fa;
    for (int i = 0; i < MAX_ITERATIONS; i++) {
        const double x = (fb * a - fa * b) / (fb - fa);
        const double fx = evaluate_polynomial(x, p.order, p.coefficients);
        // Converged when the bracket is narrow, not when the value is small: how small
        // a value is depends on the polynomial's scale, and next to 0 a polynomial whose
        // constant term is rounding (a ray leaving a surface) is small without a root
        // there, while the root this interval holds lies further on.
        if (fx == 0.0) {
            root = x;
            return true;
        }
        if ((fa >= 0.0) == (fx >= 0.0)) {
            a = x;
            fa = fx;
            if (last * fx > 0.0) fb /= 2.0;
        } else {
            b = x;
            fb = fx;
            if (last * fx > 0.0) fa /= 2.0;
        }
        if (std::fabs(b - a) < CONVERGENCE) {
            root = x;
            return true;
        }
        last = fx;
    }
    return false;
}

// The interval around mid is as narrow as a root needs.
bool bisection_converged(double low, double high, double mid)
{
    return std::fabs(mid) > CONVERGENCE ? std::fabs((high - low) / mid) < CONVERGENCE
                                        : std::fabs(high - low) < CONVERGENCE;
}

// The solve in progress: the sequence and the index of its last entry.
struct Sturm_Solve {
    Sturm_Sequence sequence;
    int last = 0;
};

// The one root in (low, high).
double isolated_root(const Sturm_Solve& solve, double low, double high, int at_low)
{
    double root;
    if (regula_falsi(solve.sequence[0], low, high, root)) return root;
    double mid = low;
    for (int i = 0; i < MAX_ITERATIONS; i++) {
        mid = (low + high) / 2.0;
        const int at_mid = count_sign_changes(solve.sequence, solve.last, mid);
        if (bisection_converged(low, high, mid)) break;
        if (at_mid == at_low) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return mid;
}

// Writes the roots in (low, high), at most `room` of them, from left to right; answers
// their number. The counts are the sign changes at the two ends.
int sturm_bisect(const Sturm_Solve& solve, double low, double high, int at_low, int at_high, double roots[],
                 int room)
{
    if (room <= 0) return 0;
    if (at_low - at_high == 1) {
        roots[0] = isolated_root(solve, low, high, at_low);
        return 1;
    }
    double mid = low;
    for (int i = 0; i < MAX_ITERATIONS; i++) {
        mid = (low + high) / 2.0;
        const int at_mid = count_sign_changes(solve.sequence, solve.last, mid);
        if (at_low != at_mid && at_mid != at_high) {
            const int left = sturm_bisect(solve, low, mid, at_low, at_mid, roots, room);
            return left + sturm_bisect(solve, mid, high, at_mid, at_high, roots + left, room - left);
        }
        if (at_low == at_mid) {
            low = mid;
        } else {
            high = mid;
        }
    }
    // Roots too close to be told apart in 50 halvings come back as one.
    roots[0] = mid;
    return 1;
}

// The roots in (low, high), solved for the balanced polynomial.
int sturm_roots(int order, const double c[], double low, double high, double roots[])
{
    if (order < 1 || order > MAX_POLYNOMIAL_ORDER || c[0] == 0.0 || !(low < high)) return 0;
    const Balanced balanced(order, c);
    Sturm_Solve solve;
    solve.sequence[0].order = order;
    for (int i = 0; i <= order; i++) solve.sequence[0].coefficients[order - i] = balanced.c[i];
    solve.last = build_sturm_sequence(solve.sequence);

    const double from = balanced.unknown(low);
    const double to = balanced.unknown(high);
    const int at_from = count_sign_changes(solve.sequence, solve.last, from);
    const int at_to = count_sign_changes(solve.sequence, solve.last, to);
    if (at_from <= at_to) return 0;
    const int count = sturm_bisect(solve, from, to, at_from, at_to, roots, MAX_POLYNOMIAL_ORDER);
    for (int i = 0; i < count; i++) roots[i] = balanced.root(roots[i]);
    return count;
}

// The largest size of a root: 1 + max |c[i] / c[0]| (Cauchy's bound).
double root_bound(int order, const double c[])
{
    double largest = 0.0;
    for (int i = 1; i <= order; i++) largest = std::max(largest, std::fabs(c[i] / c[0]));
    return 1.0 + largest;
}

// Up to three Newton steps on the quartic c from u, each kept only while it brings the
// value closer to 0.
double polished_root(const double c[5], double u)
{
    const double low_first[5] = {c[4], c[3], c[2], c[1], c[0]};
    const double slope_terms[4] = {c[3], 2.0 * c[2], 3.0 * c[1], 4.0 * c[0]};
    double value = evaluate_polynomial(u, 4, low_first);
    for (int step = 0; step < 3 && value != 0.0; step++) {
        const double next = u - value / evaluate_polynomial(u, 3, slope_terms);
        const double next_value = evaluate_polynomial(next, 4, low_first);
        if (!(std::fabs(next_value) < std::fabs(value))) break;
        u = next;
        value = next_value;
    }
    return u;
}

// A quartic whose constant term is far below the rest (a ray that starts on the surface,
// where that term is rounding): the root next to 0, -c[4] / c[3], is divided out and the
// cubic that is left, whose roots are close in size, solved by the closed form. The root
// next to 0 comes last.
int deflated_quartic_roots(const double c[5], double roots[])
{
    const double near_zero = -c[4] / c[3];
    double cubic[4] = {c[0], 0.0, 0.0, 0.0};
    for (int i = 1; i < 4; i++) cubic[i] = c[i] + near_zero * cubic[i - 1];
    const int count = cubic_roots(cubic, roots);
    roots[count] = near_zero;
    return count + 1;
}

// All real roots by the Sturm solver, for roots of very different sizes.
int spread_quartic_roots(const double c[5], double roots[])
{
    const double bound = root_bound(4, c);
    const int count = sturm_roots(4, c, -bound, bound, roots);
    // Sturm converges to within 1e-10 of the largest roots' size: the small ones are
    // polished on their own scale.
    for (int i = 0; i < count; i++) roots[i] = polished_root(c, roots[i]);
    return count;
}

// The quartic is solved for a rescaled unknown (Balanced), so that the closed form's
// thresholds and the Sturm solver's tests meet numbers of the same size at every scale of
// the scene, and the paths are chosen by the spread of its roots, which rescaling leaves
// as it is. No coefficient is set aside: dropping the leading one (1e-12 of the rest for a
// ray from far off) leaves a cubic whose roots are not the surface's.
int quartic_roots(const double c[5], double roots[])
{
    if (c[0] == 0.0) return cubic_roots(c + 1, roots);
    const Balanced balanced(4, c);
    const double* b = balanced.c;
    int count;
    if (b[4] == 0.0) {
        count = cubic_roots(b, roots);
    } else if (root_spread<4>(balanced) <= ROOT_SPREAD_LIMIT) {
        count = closed_form_quartic_roots(b, roots);
    } else if (b[3] != 0.0 && root_spread<3>(balanced) <= ROOT_SPREAD_LIMIT) {
        count = deflated_quartic_roots(b, roots);
    } else {
        count = spread_quartic_roots(b, roots);
    }
    for (int i = 0; i < count; i++) roots[i] = balanced.root(roots[i]);
    return count;
}

}  // namespace

int solve_quadratic(const double c[3], double roots[])
{
    return keep_finite_roots(roots, quadratic_roots(c, roots));
}

int solve_cubic(const double c[4], double roots[])
{
    return keep_finite_roots(roots, cubic_roots(c, roots));
}

int solve_quartic(const double c[5], double roots[])
{
    return keep_finite_roots(roots, quartic_roots(c, roots));
}

int sturm_solve(int order, const double c[], double roots[])
{
    return sturm_solve_between(order, c, 0.0, STURM_MAX_ROOT, roots);
}

int sturm_solve_between(int order, const double c[], double low, double high, double roots[])
{
    return keep_finite_roots(roots, sturm_roots(order, c, low, high, roots));
}

double evaluate_polynomial(double x, int order, const double coefficients[])
{
    double value = coefficients[order];
    for (int i = order - 1; i >= 0; i--) value = value * x + coefficients[i];
    return value;
}

}  // namespace zorvex
