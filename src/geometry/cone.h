// The cone and the cylinder, one kind for both. Set-up reduces each to a unit shape along
// the object-space z axis that trans carries into the scene: the cylinder x^2 + y^2 = 1
// for 0 <= z <= 1 (z = 0 at base, z = 1 at apex), and the cone x^2 + y^2 = z^2 for
// cap_z <= z <= 1 (its wide end at z = 1, the point where its radius would be zero at the
// origin). Closed shapes are capped at both ends.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/camera_point.h"
#include "geometry/object_model.h"

namespace zorvex {

// What the set-up of a cone or cylinder found.
enum class Cone_Setup {
    READY,
    POINTS_COINCIDE,  // the two end points lie less than 1e-5 apart: nothing was set up
    // A zero radius (or one whose reciprocal is not finite) would scale the unit shape
    // by 0: the shape stays, is never hit, has no inside, and its extent is its axis.
    DEGENERATE,
};

class Cone final : public Object {
   public:
    // A new cone: apex (0, 0, 1) with radius 1, base (0, 0, 0) with radius 0, closed,
    // identity trans, extent (-1, -1, 0) to (1, 1, 1).
    Cone();

    // Pushes every hit within local depths 1e-6 to 1e7 whose point passes the clips, in
    // the order found: side roots, then the wide cap, then the narrow cap (caps only when
    // closed). Answers the number pushed.
    int all_intersections(const Ray& ray, Istack& stack) const override;
    // Inside the capped shape with a margin of 1e-5 (which an inverted shape takes off
    // instead), whether or not it is open; inversion swaps the answer. A degenerate shape
    // has no inside.
    int inside(const Vector& point) const override;
    // The unit world normal: the cap normal above local z 0.99999 or below cap_z + 1e-5
    // (also for an open shape), else the side's.
    void normal(Vector& result, const Vector& point) const override;
    std::unique_ptr<Object> copy() const override;
    // Composes the change onto trans and bounds the moved shape again (translate, rotate
    // and scale come here through Object's defaults).
    void transform(const Transform& t) override;
    void invert() override;
    // Caches the camera location in object space.
    void cache_camera_terms(const Vector& camera_location) override;

    // The unit cylinder frame from base to apex with apex_radius; replaces trans.
    Cone_Setup cylinder_setup();
    // Radii closer than 1e-5 make a cylinder (of the larger radius); otherwise the wider
    // end becomes apex and the unit cone frame replaces trans.
    Cone_Setup cone_setup();

    Transform trans;  // object space to world space
    std::int16_t cylinder = 0;
    std::int16_t closed = 1;
    Vector apex{0.0, 0.0, 1.0};
    Vector base;
    double apex_radius = 1.0;  // after cone_setup, the larger radius
    double base_radius = 0.0;  // after cone_setup, the smaller radius
    double cap_z = 0.0;        // object-space z of the narrow end; 0 for a cylinder
    std::int16_t inverted = 0;
    std::int16_t degenerate = 0;  // set by a set-up that answered DEGENERATE
    Camera_Point camera;          // set before the first row

   private:
    // Up to four world depths of the ray's hits, in the order found; answers how many.
    // Counts the tests and the roots found.
    int intersect_cone(const Ray& ray, double (&depths)[4]) const;
    // Builds trans from the unit shape's origin, the unit axis and the length of the
    // unit shape, and sets the extent; falls back to the axis of a degenerate shape.
    Cone_Setup finish_setup(const Vector& origin, const Vector& axis, double unit_length);
    // The unit box (-1, -1, 0) to (1, 1, 1) (larger when cap_z lies outside 0 to 1), or
    // the unit axis of a degenerate shape, bounded under trans.
    void reset_extent();
};

// A new cylinder: a new cone with base radius 1 and cylinder set.
std::unique_ptr<Cone> make_cylinder();

}  // namespace zorvex
