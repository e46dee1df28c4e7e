// The quadric: the second-order surface
//   A x^2 + B y^2 + C z^2 + D xy + E xz + F yz + G x + H y + I z + J = 0
// (ellipsoids, paraboloids, hyperboloids, cones, cylinders, planes), inside where the
// polynomial is below QUADRIC_TOLERANCE. It is always kept in world space: every
// transformation rewrites the ten coefficients, so a ray is intersected as it is.
// Unbounded: it keeps the default extent unless the scene gives it bounded_by.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/object_model.h"

namespace zorvex {

// Nearer hits than this are the surface a ray starts on; a point whose polynomial is
// below it counts as inside.
constexpr double QUADRIC_TOLERANCE = 1e-3;

class Quadric final : public Object {
   public:
    Quadric();  // x^2 + y^2 + z^2 + 1 = 0, has_square_terms clear, default extent

    // Pushes each of the (at most two) roots of the ray's equation that lies between
    // QUADRIC_TOLERANCE and MAX_DISTANCE and passes the clipped_by list; the second
    // only when it differs from the first. Answers 1 when one was pushed.
    int all_intersections(const Ray& ray, Istack& stack) const override;
    // Non-zero where the polynomial is below QUADRIC_TOLERANCE (inversion negates it).
    int inside(const Vector& point) const override;
    // The unit gradient of the polynomial; (1, 0, 0) where the gradient vanishes (the
    // apex of a cone, any point of an all-zero quadric).
    void normal(Vector& result, const Vector& point) const override;
    // A copy of all ten coefficients and both flags.
    std::unique_ptr<Object> copy() const override;
    // Rewrites the coefficients (translate, rotate and scale come here through Object's
    // defaults); the extent is left as it is.
    void transform(const Transform& t) override;
    // Negates all ten coefficients: polynomial and gradient change sign.
    void invert() override;
    // Caches camera_constant.
    void cache_camera_terms(const Vector& camera_location) override;

    Vector square_terms{1.0, 1.0, 1.0};  // A, B, C: of x^2, y^2, z^2
    Vector mixed_terms;                  // D, E, F: of xy, xz, yz
    Vector linear_terms;                 // G, H, I: of x, y, z
    double constant = 1.0;               // J
    // The constant term of the ray equation without the mixed terms,
    // A x^2 + B y^2 + C z^2 + G x + H y + I z + J at the camera location; set by
    // cache_camera_terms before the first row.
    double camera_constant = 1.7976931348623157e308;
    std::int16_t camera_cached = 0;  // camera_constant is valid
    // At least one of A to F is non-zero, as the scene gave them; transformations leave
    // it alone. Clear: the ray equation is linear.
    std::int16_t has_square_terms = 0;

   private:
    // The two roots of the ray's equation, both set to the acceptable one when only one
    // is; answers 0 when neither lies between QUADRIC_TOLERANCE and MAX_DISTANCE.
    // Counts the quadric tests.
    int intersect_quadric(const Ray& ray, double& depth1, double& depth2) const;
    // A x^2 + B y^2 + C z^2 + G x + H y + I z + J at the point.
    double constant_term(const Vector& point) const;
};

// The quadric with the given coefficients; has_square_terms is set when any of A to F
// is non-zero.
std::unique_ptr<Quadric> make_quadric(const Vector& square_terms, const Vector& mixed_terms,
                                      const Vector& linear_terms, double constant);

}  // namespace zorvex
