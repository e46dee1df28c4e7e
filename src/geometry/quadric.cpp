/*
 * Substitutes a ray into a second-order polynomial and solves the resulting equation a t^2 + b t +
 * c = 0 for the depth t. intersect_quadric filters the roots, and all_intersections turns them
 * into points and offers these to the stack through push_clipped_hit. Moves and inversion rewrite
 * the coefficients, so no query needs a transform. The cached camera term depends on those
 * coefficients and is not refreshed with them, so cache_camera_terms has to run after the last
 * change.
 */
#include "geometry/quadric.h"

#include <cmath>

#include "base/constants.h"
#include "base/statistics.h"
#include "geometry/istack.h"

namespace zorvex {

namespace {

bool acceptable_depth(double depth)
{
    // Written so that a NaN depth (from coefficients that overflow) is refused.
    return depth >= QUADRIC_TOLERANCE && depth <= MAX_DISTANCE;
}

}  // namespace

Quadric::Quadric() : Object(0) {}

std::unique_ptr<Quadric> make_quadric(const Vector& square_terms, const Vector& mixed_terms,
                                      const Vector& linear_terms, double constant)
{
    auto quadric = std::make_unique<Quadric>();
    quadric->square_terms = square_terms;
    quadric->mixed_terms = mixed_terms;
    quadric->linear_terms = linear_terms;
    quadric->constant = constant;
    // A polynomial with only linear terms stays linear under an affine move, so the flag set here
    // also holds after later transforms.
    quadric->has_square_terms = square_terms.x != 0.0 || square_terms.y != 0.0 || square_terms.z != 0.0 ||
                                mixed_terms.x != 0.0 || mixed_terms.y != 0.0 || mixed_terms.z != 0.0;
    return quadric;
}

double Quadric::constant_term(const Vector& p) const
{
    const Vector& s = square_terms;
    const Vector& l = linear_terms;
    return s.x * (p.x * p.x) + s.y * (p.y * p.y) + s.z * (p.z * p.z) + l.x * p.x + l.y * p.y + l.z * p.z +
           constant;
}

void Quadric::cache_camera_terms(const Vector& camera_location)
{
    camera_constant = constant_term(camera_location);
    camera_cached = 1;
}

int Quadric::intersect_quadric(const Ray& ray, double& depth1, double& depth2) const
{
    Statistics.Quadric_Tests++;

    // The ray's products are formed here on the stack: the ray is not written.
    const Vector& p = ray.initial;
    const Vector& d = ray.direction;
    const Vector& s = square_terms;
    const Vector& m = mixed_terms;
    const Vector& l = linear_terms;

    const double a = has_square_terms ? s.x * (d.x * d.x) + s.y * (d.y * d.y) + s.z * (d.z * d.z) +
                                            m.x * (d.x * d.y) + m.y * (d.x * d.z) + m.z * (d.y * d.z)
                                      : 0.0;
    const double b = 2.0 * (s.x * (p.x * d.x) + s.y * (p.y * d.y) + s.z * (p.z * d.z)) + l.x * d.x +
                     l.y * d.y + l.z * d.z + m.x * (p.y * d.x + p.x * d.y) + m.y * (p.z * d.x + p.x * d.z) +
                     m.z * (p.z * d.y + p.y * d.z);
    // Only a primary ray may use the cached value, which was computed for the camera location. It
    // lacks the mixed terms, so they are added below in both cases.
    const double k = ray.primary && camera_cached ? camera_constant : constant_term(p);
    const double c = k + m.x * (p.x * p.y) + m.y * (p.x * p.z) + m.z * (p.y * p.z);

    if (a != 0.0) {
        // For x^2 + y^2 + z^2 - 1 and a ray from (0, 0, -3) along +z, a = 1, b = -6, c = 8, the
        // discriminant is 4 and the depths are 4 and 2. With all coefficients negated they come
        // out as 2 and 4: the order follows the sign of a.
        const double discriminant = b * b - 4.0 * a * c;
        if (!(discriminant >= 0.0)) return 0;
        const double root = std::sqrt(discriminant);
        depth1 = (-b + root) / (2.0 * a);
        depth2 = (-b - root) / (2.0 * a);
    } else {
        // With a and b both zero the polynomial is constant along the ray, so there is no single
        // crossing to report.
        if (b == 0.0) return 0;
        depth1 = depth2 = -c / b;
    }

    // A refused root is replaced by the accepted one: depths 5 and -2 become 5 and 5, which
    // all_intersections pushes only once.
    if (!acceptable_depth(depth1)) {
        if (!acceptable_depth(depth2)) return 0;
        depth1 = depth2;
    } else if (!acceptable_depth(depth2)) {
        depth2 = depth1;
    }

    Statistics.Quadric_Tests_Succeeded++;
    return 1;
}

int Quadric::all_intersections(const Ray& ray, Istack& stack) const
{
    double depths[2];
    if (!intersect_quadric(ray, depths[0], depths[1])) return 0;

    int found = 0;
    const int count = depths[1] != depths[0] ? 2 : 1;
    for (int i = 0; i < count; i++) {
        if (push_clipped_hit(stack, depths[i], ray.initial + ray.direction * depths[i], this)) found = 1;
    }
    return found;
}

int Quadric::inside(const Vector& point) const
{
    const Vector& m = mixed_terms;
    const double value = constant_term(point) + m.x * (point.x * point.y) + m.y * (point.x * point.z) +
                         m.z * (point.y * point.z);
    return value < QUADRIC_TOLERANCE;
}

void Quadric::normal(Vector& result, const Vector& point) const
{
    const Vector& s = square_terms;
    const Vector& m = mixed_terms;
    const Vector& l = linear_terms;
    const Vector gradient{2.0 * s.x * point.x + m.x * point.y + m.y * point.z + l.x,
                          2.0 * s.y * point.y + m.x * point.x + m.z * point.z + l.y,
                          2.0 * s.z * point.z + m.y * point.x + m.z * point.y + l.z};
    const double gradient_length = length(gradient);
    result = gradient_length != 0.0 ? gradient / gradient_length : Vector{1.0, 0.0, 0.0};
}

std::unique_ptr<Object> Quadric::copy() const
{
    auto result = std::make_unique<Quadric>();
    result->square_terms = square_terms;
    result->mixed_terms = mixed_terms;
    result->linear_terms = linear_terms;
    result->constant = constant;
    result->camera_constant = camera_constant;
    result->camera_cached = camera_cached;
    result->has_square_terms = has_square_terms;
    return result;
}

void Quadric::transform(const Transform& t)
{
    // For the row vector v = (x, y, z, 1), v Q v^T is the polynomial. A world point w
    // is the object point w T^-1, so the new matrix is T^-1 Q (T^-1)^T.
    Matrix q;
    // Each coefficient goes once into the upper triangle. The entries below the diagonal are not
    // written, so this relies on a new Matrix holding zeros there.
    q.m[0][0] = square_terms.x;
    q.m[0][1] = mixed_terms.x;
    q.m[0][2] = mixed_terms.y;
    q.m[0][3] = linear_terms.x;
    q.m[1][1] = square_terms.y;
    q.m[1][2] = mixed_terms.z;
    q.m[1][3] = linear_terms.y;
    q.m[2][2] = square_terms.z;
    q.m[2][3] = linear_terms.z;
    q.m[3][3] = constant;

    Matrix inverse_transposed;
    matrix_transpose(inverse_transposed, t.inverse);
    // The result overwrites an operand here and in the next call, so matrix_multiply must allow
    // that.
    matrix_multiply(q, t.inverse, q);
    matrix_multiply(q, q, inverse_transposed);

    // Fold the symmetric pairs back into single coefficients.
    square_terms = {q.m[0][0], q.m[1][1], q.m[2][2]};
    mixed_terms = {q.m[0][1] + q.m[1][0], q.m[0][2] + q.m[2][0], q.m[1][2] + q.m[2][1]};
    // Moving x^2 - 4 by (1, 0, 0) leaves -1 in both m[0][3] and m[3][0] and -3 in m[3][3]; the
    // fold gives x^2 - 2x - 3, which is (x - 1)^2 - 4.
    linear_terms = {q.m[0][3] + q.m[3][0], q.m[1][3] + q.m[3][1], q.m[2][3] + q.m[3][2]};
    constant = q.m[3][3];
}

void Quadric::invert()
{
    // All ten signs must change together: the zero surface, and so the roots, stay put while
    // inside and the normal's direction reverse.
    square_terms = -square_terms;
    mixed_terms = -mixed_terms;
    linear_terms = -linear_terms;
    constant = -constant;
}

}  // namespace zorvex
