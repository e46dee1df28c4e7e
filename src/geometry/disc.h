// The disc: a flat round piece of a plane, with an optional round hole in its middle. Its
// centre, normal and radii are kept in object space and trans carries it into the scene.
// As a solid (for CSG and clipping) it is the half space on the side away from its normal.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/camera_point.h"
#include "geometry/object_model.h"

namespace zorvex {

// Why make_disc refused its values; a refused disc stays in the scene and is never hit.
enum class Disc_Fault { NONE, ZERO_NORMAL, ZERO_RADIUS };

class Disc final : public Object {
   public:
    // Centre (0, 0, 0), normal (0, 1, 0), radius 1, no hole, identity trans; the extent
    // is x and z from -1 to 1, y from -1e-5 to 1e-5.
    Disc();

    // Pushes the one hit of the ray with the disc between the hole and the rim, when its
    // depth lies within 0.001 to 1e7 and its point passes the clips. Answers 1 when pushed.
    int all_intersections(const Ray& ray, Istack& stack) const override;
    // Inside on the side away from the normal, an inverted disc on the normal's side;
    // points within 1e-5 of the plane are outside both. A refused disc has no inside.
    int inside(const Vector& point) const override;
    // The disc's normal in world space, unit length, wherever the point lies.
    void normal(Vector& result, const Vector& point) const override;
    std::unique_ptr<Object> copy() const override;
    // Composes the change onto trans and bounds the moved disc again (translate, rotate
    // and scale come here through Object's defaults).
    void transform(const Transform& t) override;
    void invert() override;
    // Caches the camera location in object space.
    void cache_camera_terms(const Vector& camera_location) override;
    // The cube around the centre with half side the radius, bounded under trans.
    void reset_extent();

    Transform trans;  // object space to world space
    Vector center;
    Vector normal_vector{0.0, 1.0, 0.0};  // unit length, unless the disc was refused
    double distance = 0.0;                // -(center . normal_vector)
    double inner_radius_squared = 0.0;    // the hole's radius squared; 0 for no hole
    double radius_squared = 1.0;
    std::int16_t inverted = 0;
    Disc_Fault fault = Disc_Fault::NONE;
    Camera_Point camera;  // set before the first row
};

// The disc of the scene's values: the normal (of any length) is normalised, the radii are
// squared, distance and extent set. A zero (or not finite) normal or a zero radius makes
// a disc that is never hit, with fault saying which.
std::unique_ptr<Disc> make_disc(const Vector& center, const Vector& normal, double radius,
                                double hole_radius);

}  // namespace zorvex
