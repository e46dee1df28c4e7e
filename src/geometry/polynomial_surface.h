// The polynomial surface: the points where a polynomial in x, y and z of order 1 to 15
// is zero, inside where it is below POLY_INSIDE_TOLERANCE. The poly, cubic and quartic
// statements and the torus all make this kind. A ray is moved into object space, the
// polynomial is rewritten as one in the distance along the ray and its roots are found:
// order 1 as a plane, order 2 as a quadric, higher orders by the closed-form solvers up
// to degree 4 unless sturm is set, else by the Sturm solver. Unbounded: it keeps the
// default extent (transformed with it) unless the scene gives it bounded_by; the torus
// sets its own.
//
// Coefficient order: one per monomial x^i y^j z^k with i + j + k <= order, i from the
// order down to 0, within that j from order - i down to 0, within that k from
// order - i - j down to 0. Order 2: x^2, xy, xz, x, y^2, yz, y, z^2, z, 1.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/object_model.h"

namespace zorvex {

constexpr int MAX_POLY_ORDER = 15;

// Roots nearer than this along the local ray are the surface the ray starts on.
constexpr double POLY_DEPTH_TOLERANCE = 1e-4;
// A point whose polynomial is below this counts as inside.
constexpr double POLY_INSIDE_TOLERANCE = 1e-3;

// The number of coefficients of a polynomial of the order: (n + 1)(n + 2)(n + 3)/6.
int poly_term_count(int order);

class Poly final : public Object {
   public:
    // All coefficients 0, sturm clear, untransformed, not inverted, default extent.
    explicit Poly(int poly_order);

    // Pushes, in the order the solver gives them, the roots at least
    // POLY_DEPTH_TOLERANCE along the local ray, each distinct root once, whose world
    // point passes the clipped_by list; the depth is the world distance from the ray's
    // origin. Answers 1 when one was pushed. Counts the poly tests.
    int all_intersections(const Ray& ray, Istack& stack) const override;
    // The polynomial below POLY_INSIDE_TOLERANCE at the local point; inversion
    // exchanges the answers.
    int inside(const Vector& point) const override;
    // The unit gradient, carried to world space; (1, 0, 0) where it vanishes or
    // overflows. Inversion leaves it as it is.
    void normal(Vector& result, const Vector& point) const override;
    // A copy of the order, all coefficients, both flags and trans.
    std::unique_ptr<Object> copy() const override;
    // Composes the change onto trans and moves the extent box with it (translate, rotate
    // and scale come here through Object's defaults).
    void transform(const Transform& t) override;
    // Exchanges the answers of inside; the coefficients stay.
    void invert() override;
    void set_sturm() override;

    // The polynomial's value at an object-space point.
    double value_at(const Vector& local) const;

    std::int32_t sturm = 0;  // always solve with the Sturm solver (the sturm modifier)
    // Null until the first move: then object space to world space.
    std::unique_ptr<Transform> trans;
    std::int16_t inverted = 0;
    int order;
    std::vector<double> coefficients;  // poly_term_count(order), in the order above

   private:
    // The roots t of the polynomial along origin + t direction (object space, unit
    // direction), in the solver's order; answers their number.
    int ray_roots(const Vector& origin, const Vector& direction, double roots[]) const;
    int plane_rule_roots(const Vector& origin, const Vector& direction, double roots[]) const;
    int quadric_rule_roots(const Vector& origin, const Vector& direction, double roots[]) const;
    int general_rule_roots(const Vector& ray_origin, const Vector& direction, double roots[]) const;
    // The roots of the polynomial c of the given degree (highest power first), written
    // about the point `shift` along the ray, relative to that point.
    int shifted_roots(int degree, const double c[], double shift, double roots[]) const;
};

// The torus of major radius `major` and tube radius `minor` around the y axis, an
// order-4 poly, with its extent.
std::unique_ptr<Poly> make_torus(double major, double minor);

}  // namespace zorvex
