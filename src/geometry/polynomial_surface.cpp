#include "geometry/polynomial_surface.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/option_record.h"
#include "base/statistics.h"
#include "geometry/istack.h"
#include "geometry/polynomial_solvers.h"
#include "platform/console.h"

namespace zorvex {

namespace {

static_assert(MAX_POLY_ORDER == MAX_POLYNOMIAL_ORDER, "the solvers take every order a poly has");

// Powers 0 to MAX_POLY_ORDER of one number.
using Powers = std::array<double, MAX_POLY_ORDER + 1>;

// C(m, k) for m and k below BINOMIAL_TABLE_SIZE.
constexpr int BINOMIAL_TABLE_SIZE = 15;
using Binomial_Table = std::array<std::array<double, BINOMIAL_TABLE_SIZE>, BINOMIAL_TABLE_SIZE>;

constexpr Binomial_Table make_binomial_table()
{
    Binomial_Table table{};
    for (int m = 0; m < BINOMIAL_TABLE_SIZE; m++) {
        table[m][0] = 1.0;
        for (int k = 1; k <= m; k++) table[m][k] = table[m - 1][k - 1] + (k < m ? table[m - 1][k] : 0.0);
    }
    return table;
}

constexpr Binomial_Table BINOMIALS = make_binomial_table();
static_assert(BINOMIALS[14][7] == 3432.0);

// Divides the first of the numbers that the prime divides by it; answers false when
// none does.
bool cancel_prime(int numbers[], int count, int prime)
{
    for (int i = 0; i < count; i++) {
        if (numbers[i] % prime == 0) {
            numbers[i] /= prime;
            return true;
        }
    }
    return false;
}

// C(m, k) for 0 <= k < m <= MAX_POLY_ORDER, exactly: the product of k + 1 ... m after
// cancelling each prime factor of (m - k)! against one of those numbers.
double factored_binomial(int m, int k)
{
    int numbers[MAX_POLY_ORDER + 1];
    const int count = m - k;
    for (int i = 0; i < count; i++) numbers[i] = k + 1 + i;
    for (int factor = 2; factor <= count; factor++) {
        int rest = factor;
        for (int prime = 2; rest > 1; prime++) {
            for (; rest % prime == 0; rest /= prime) {
                if (!cancel_prime(numbers, count, prime) && (Options.Option_Flags & OPT_DEBUG)) {
                    console_printf("Failed to factor\n");
                }
            }
        }
    }
    double product = 1.0;
    for (int i = 0; i < count; i++) product *= numbers[i];
    return product;
}

// C(m, k) for m up to MAX_POLY_ORDER: 0 when k > m or either is negative, 1 when
// k = m, from the table below 15, else factored (with +Z, "Failed to factor\n" for a
// prime factor that finds no number to cancel against; it is then skipped).
double binomial_coefficient(int m, int k)
{
    if (k > m || m < 0 || k < 0) return 0.0;
    if (k == m) return 1.0;
    if (m < BINOMIAL_TABLE_SIZE) return BINOMIALS[m][k];
    return factored_binomial(m, k);
}

// Calls visit(coefficient, i, j, k) for every non-zero coefficient of x^i y^j z^k, in
// the coefficient order.
template <typename Visit>
void for_each_term(int order, const std::vector<double>& coefficients, Visit visit)
{
    int index = 0;
    for (int i = order; i >= 0; i--) {
        for (int j = order - i; j >= 0; j--) {
            for (int k = order - i - j; k >= 0; k--) {
                const double c = coefficients[index++];
                if (c != 0.0) visit(c, i, j, k);
            }
        }
    }
}

// The position of x^i y^j z^k in the coefficient order.
int term_index(int order, int i, int j, int k)
{
    int index = 0;
    for (int a = order; a > i; a--) index += (order - a + 1) * (order - a + 2) / 2;
    for (int b = order - i; b > j; b--) index += order - i - b + 1;
    return index + (order - i - j - k);
}

Powers powers_of(double value, int order)
{
    Powers powers{};
    powers[0] = 1.0;
    for (int p = 1; p <= order; p++) powers[p] = powers[p - 1] * value;
    return powers;
}

// expansion[m][a]: the coefficient of t^a in (o + t d)^m, for m up to the order.
using Axis_Expansion = std::array<Powers, MAX_POLY_ORDER + 1>;

void expand_axis(double o, double d, int order, Axis_Expansion& expansion)
{
    const Powers o_powers = powers_of(o, order);
    const Powers d_powers = powers_of(d, order);
    for (int m = 0; m <= order; m++) {
        for (int a = 0; a <= m; a++) {
            // The table's rows directly; binomial_coefficient for the row of 15.
            const double binomial = m < BINOMIAL_TABLE_SIZE ? BINOMIALS[m][a] : binomial_coefficient(m, a);
            expansion[m][a] = binomial * o_powers[m - a] * d_powers[a];
        }
    }
}

// result (of degree at least m + n) += p (degree m) times q (degree n).
void add_product(const Powers& p, int m, const double q[], int n, double result[])
{
    for (int i = 0; i <= m; i++) {
        for (int j = 0; j <= n; j++) result[i + j] += p[i] * q[j];
    }
}

}  // namespace

int poly_term_count(int order)
{
    return (order + 1) * (order + 2) * (order + 3) / 6;
}

Poly::Poly(int poly_order)
    : Object(STURM_OK_FLAG),
      order(poly_order),
      coefficients(static_cast<std::size_t>(poly_term_count(poly_order)))
{
}

std::unique_ptr<Poly> make_torus(double major, double minor)
{
    auto torus = std::make_unique<Poly>(4);
    const double r2 = major * major;
    const double s2 = minor * minor;
    const auto set = [&torus](int i, int j, int k, double value) {
        torus->coefficients[term_index(4, i, j, k)] = value;
    };
    set(4, 0, 0, 1.0);
    set(2, 2, 0, 2.0);
    set(2, 0, 2, 2.0);
    set(2, 0, 0, -2.0 * (r2 + s2));
    set(0, 4, 0, 1.0);
    set(0, 2, 2, 2.0);
    set(0, 2, 0, 2.0 * (r2 - s2));
    set(0, 0, 4, 1.0);
    set(0, 0, 2, -2.0 * (r2 + s2));
    set(0, 0, 0, (r2 - s2) * (r2 - s2));
    // The ring reaches R + r from the axis; the tube reaches r above and below the
    // ring's plane, beyond R for a spindle torus (r > R).
    const double outer = std::fabs(major) + std::fabs(minor);
    const double height = std::fmax(std::fabs(major), std::fabs(minor));
    torus->extent_low = {-outer, -height, -outer};
    torus->extent_size = {2.0 * outer, 2.0 * height, 2.0 * outer};
    return torus;
}

int Poly::plane_rule_roots(const Vector& origin, const Vector& direction, double roots[]) const
{
    const double a = coefficients[0];
    const double b = coefficients[1];
    const double c = coefficients[2];
    const double d = coefficients[3];
    const double g = a * direction.x + b * direction.y + c * direction.z;
    if (std::fabs(g) < 1e-5) return 0;
    roots[0] = -(d + a * origin.x + b * origin.y + c * origin.z) / g;
    return 1;
}

int Poly::quadric_rule_roots(const Vector& origin, const Vector& direction, double roots[]) const
{
    const double* q = coefficients.data();  // A x^2, B xy, C xz, D x, E y^2, F yz, G y, H z^2, I z, J
    const double x = origin.x, y = origin.y, z = origin.z;
    const double dx = direction.x, dy = direction.y, dz = direction.z;
    const double a =
        q[0] * dx * dx + q[1] * dx * dy + q[2] * dx * dz + q[4] * dy * dy + q[5] * dy * dz + q[7] * dz * dz;
    const double b = 2.0 * q[0] * x * dx + q[1] * (x * dy + y * dx) + q[2] * (x * dz + z * dx) + q[3] * dx +
                     2.0 * q[4] * y * dy + q[5] * (y * dz + z * dy) + q[6] * dy + 2.0 * q[7] * z * dz +
                     q[8] * dz;
    const double c = value_at(origin);
    if (std::fabs(a) >= 1e-20) {
        const double discriminant = b * b - 4.0 * a * c;
        if (!(discriminant >= 0.0)) return 0;
        const double s = std::sqrt(discriminant);
        roots[0] = (-b + s) / (2.0 * a);
        roots[1] = (-b - s) / (2.0 * a);
        return 2;
    }
    if (std::fabs(b) < 1e-20) return 0;
    roots[0] = -c / b;
    return 1;
}

int Poly::general_rule_roots(const Vector& ray_origin, const Vector& direction, double roots[]) const
{
    // The polynomial is written about the point of the ray nearest the object's origin
    // (the ray's start when it moves away): from far off the powers of the start's
    // coordinates would outgrow the surface's own terms by many orders of magnitude and
    // round them away. The roots are shifted back by that distance.
    const double shift = std::max(0.0, -dot(ray_origin, direction));
    const Vector origin = ray_origin + direction * shift;
    Axis_Expansion x, y, z;
    expand_axis(origin.x, direction.x, order, x);
    expand_axis(origin.y, direction.y, order, y);
    expand_axis(origin.z, direction.z, order, z);

    // along[p]: the coefficient of t^p. The terms are walked in the coefficient order and
    // gathered as x^i (sum over j of y^j (sum over k of c z^k)), so each power of x and
    // of y is multiplied in once.
    double along[MAX_POLY_ORDER + 1] = {};
    int index = 0;
    for (int i = order; i >= 0; i--) {
        double yz[MAX_POLY_ORDER + 1] = {};
        bool any_yz = false;
        for (int j = order - i; j >= 0; j--) {
            double z_part[MAX_POLY_ORDER + 1] = {};
            bool any_z = false;
            for (int k = order - i - j; k >= 0; k--) {
                const double c = coefficients[index++];
                if (c == 0.0) continue;  // zero terms are skipped
                any_z = true;
                for (int a = 0; a <= k; a++) z_part[a] += c * z[k][a];
            }
            if (any_z) add_product(y[j], j, z_part, order - i - j, yz);
            any_yz = any_yz || any_z;
        }
        if (any_yz) add_product(x[i], i, yz, order - i, along);
    }

    // Highest power first, without the leading coefficients that vanish exactly (a ray
    // along which the polynomial is of lower degree).
    double c[MAX_POLY_ORDER + 1];
    int degree = order;
    while (degree >= 0 && along[degree] == 0.0) degree--;
    if (degree < 1) return 0;  // the ray lies in the surface or never meets it
    for (int p = 0; p <= degree; p++) c[degree - p] = along[p];

    const int count = shifted_roots(degree, c, shift, roots);
    for (int r = 0; r < count; r++) roots[r] += shift;
    return count;
}

int Poly::shifted_roots(int degree, const double c[], double shift, double roots[]) const
{
    // The Sturm solver's (0, STURM_MAX_ROOT) along the ray, as seen from the shifted point.
    if (sturm || degree > 4) return sturm_solve_between(degree, c, -shift, STURM_MAX_ROOT - shift, roots);
    switch (degree) {
        case 4:
            return solve_quartic(c, roots);
        case 3:
            return solve_cubic(c, roots);
        case 2:
            return solve_quadratic(c, roots);
        default:
            return 0;  // degree 1 has no roots for the closed forms
    }
}

int Poly::ray_roots(const Vector& origin, const Vector& direction, double roots[]) const
{
    switch (order) {
        case 1:
            return plane_rule_roots(origin, direction, roots);
        case 2:
            return quadric_rule_roots(origin, direction, roots);
        default:
            return general_rule_roots(origin, direction, roots);
    }
}

int Poly::all_intersections(const Ray& ray, Istack& stack) const
{
    Vector origin = ray.initial;
    Vector direction = ray.direction;
    if (trans) {
        inverse_transform_point(origin, ray.initial, *trans);
        inverse_transform_direction(direction, ray.direction, *trans);
    }
    const double direction_length = length(direction);
    if (!(direction_length > 0.0)) return 0;
    direction = direction / direction_length;

    Statistics.Poly_Tests++;
    double roots[ROOT_ARRAY_SIZE];
    const int count = ray_roots(origin, direction, roots);
    if (count > 0) Statistics.Poly_Tests_Succeeded++;

    int found = 0;
    for (int r = 0; r < count; r++) {
        const double t = roots[r];
        // Written so that a NaN root is refused as well.
        if (!(t >= POLY_DEPTH_TOLERANCE)) continue;
        bool repeated = false;
        for (int earlier = 0; earlier < r; earlier++) repeated = repeated || roots[earlier] == t;
        if (repeated) continue;

        Vector point = origin + direction * t;
        if (trans) transform_point(point, point, *trans);
        const double depth = length(point - ray.initial);
        if (!std::isfinite(depth)) continue;  // a root of overflowing coefficients
        if (push_clipped_hit(stack, depth, point, this)) found = 1;
    }
    return found;
}

double Poly::value_at(const Vector& local) const
{
    const Powers x = powers_of(local.x, order), y = powers_of(local.y, order), z = powers_of(local.z, order);
    double value = 0.0;
    for_each_term(order, coefficients,
                  [&](double c, int i, int j, int k) { value += c * x[i] * y[j] * z[k]; });
    return value;
}

int Poly::inside(const Vector& point) const
{
    Vector local = point;
    if (trans) inverse_transform_point(local, point, *trans);
    const int below = value_at(local) < POLY_INSIDE_TOLERANCE;
    return inverted ? !below : below;
}

void Poly::normal(Vector& result, const Vector& point) const
{
    Vector local = point;
    if (trans) inverse_transform_point(local, point, *trans);
    const Powers x = powers_of(local.x, order), y = powers_of(local.y, order), z = powers_of(local.z, order);
    Vector gradient;
    for_each_term(order, coefficients, [&](double c, int i, int j, int k) {
        if (i > 0) gradient.x += c * i * x[i - 1] * y[j] * z[k];
        if (j > 0) gradient.y += c * j * x[i] * y[j - 1] * z[k];
        if (k > 0) gradient.z += c * k * x[i] * y[j] * z[k - 1];
    });
    if (trans) transform_normal(gradient, gradient, *trans);
    const double squared = dot(gradient, gradient);
    result = squared > 0.0 && std::isfinite(squared) ? gradient / std::sqrt(squared) : Vector{1.0, 0.0, 0.0};
}

std::unique_ptr<Object> Poly::copy() const
{
    auto result = std::make_unique<Poly>(order);
    result->sturm = sturm;
    result->trans = copy_transform(trans.get());
    result->inverted = inverted;
    result->coefficients = coefficients;
    return result;
}

void Poly::transform(const Transform& t)
{
    if (!trans) trans = create_transform();
    // The extent is already in world space: only the new move is applied to it.
    transform_extent(extent_low, extent_size, t);
    compose_transforms(*trans, t);
}

void Poly::invert()
{
    inverted = 1 - inverted;
}

void Poly::set_sturm()
{
    sturm = 1;
}

}  // namespace zorvex
