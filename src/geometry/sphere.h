// The sphere. A plain sphere keeps its centre and radius in world space and is hit
// without moving the ray; once it receives a non-uniform scale or a general transform it
// becomes, for good, a transformed sphere (an ellipsoid) kept in object space with trans.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/object_model.h"

namespace zorvex {

class Sphere final : public Object {
   public:
    Sphere();  // centre (0, 0, 0), radius 1, untransformed, default extent

    int all_intersections(const Ray& ray, Istack& stack) const override;
    // A plain sphere answers directly (while a stack holds both its hits).
    int direct_hits(const Ray& ray, double (&depths)[MAX_DIRECT_HITS]) const override;
    int inside(const Vector& point) const override;
    void normal(Vector& result, const Vector& point) const override;
    std::unique_ptr<Object> copy() const override;
    void translate(const Vector& offset) override;
    void rotate(const Vector& angles) override;
    void scale(const Vector& factors) override;
    void transform(const Transform& t) override;
    void invert() override;
    // A plain sphere caches camera_offset, camera_offset_squared and camera_inside.
    void cache_camera_terms(const Vector& camera_location) override;

    // Sets radius_squared and inverse_radius from radius, and the extent from centre and
    // radius (in object space; the caller transforms it when trans is set).
    void set_radius(double new_radius);
    void reset_extent();

    // Set exactly when the sphere is a transformed sphere (object space to world space).
    std::unique_ptr<Transform> trans;
    Vector center;
    double radius = 1.0;
    double radius_squared = 1.0;
    double inverse_radius = 1.0;
    // Terms of the camera location, set by cache_camera_terms before the first row.
    Vector camera_offset;  // center - camera location
    double camera_offset_squared = 0.0;
    std::int16_t camera_inside = 0;  // the camera lies strictly inside
    std::int16_t camera_cached = 0;  // the three fields above are valid
    std::int16_t inverted = 0;

   private:
    // The two depths (far root first) of a unit-direction ray with the untransformed
    // sphere; answers 0 when the ray misses or neither root lies in DEPTH_TOLERANCE to
    // MAX_DISTANCE (base/constants.h), and sets both depths to the one that does when
    // only one does. With use_camera_terms the cached terms of the camera location stand
    // for those of initial. Counts the sphere tests.
    int intersect_sphere(const Vector& initial, const Vector& direction, bool use_camera_terms,
                         double& depth1, double& depth2) const;
    int sphere_all_intersections(const Ray& ray, Istack& stack) const;
    int transformed_sphere_all_intersections(const Ray& ray, Istack& stack) const;
    int inside_sphere(const Vector& point) const;
    int inside_transformed_sphere(const Vector& point) const;
    void sphere_normal(Vector& result, const Vector& point) const;
    void transformed_sphere_normal(Vector& result, const Vector& point) const;
    // Makes the sphere a transformed sphere with an identity trans, if it is not one yet.
    void become_transformed();
};

// A plain sphere with the given centre and radius, its extent set (|radius| wide).
std::unique_ptr<Sphere> make_sphere(const Vector& center, double radius);

}  // namespace zorvex
