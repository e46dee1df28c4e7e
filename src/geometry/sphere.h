// The sphere. A plain sphere keeps its centre and radius in world space and is hit
// without moving the ray; once it receives a non-uniform scale or a general transform it
// becomes, for good, a transformed sphere (an ellipsoid) kept in object space with trans.
#pragma once

#include <cstdint>
#include <memory>

#include "base/constants.h"
#include "base/statistics.h"
#include "geometry/istack.h"
#include "geometry/object_model.h"

namespace zorvex {

class Sphere final : public Object {
   public:
    Sphere();  // centre (0, 0, 0), radius 1, untransformed, default extent

    int all_intersections(const Ray& ray, Istack& stack) const override;
    // A plain sphere answers directly (while a stack holds both its hits). Inline: the
    // searches call it without a virtual call (geometry/direct_hits.h).
    int direct_hits(const Ray& ray, double (&depths)[MAX_DIRECT_HITS]) const override;
    // Whether direct_hits answers for this sphere: it is a plain sphere, and a stack
    // holds both its hits.
    bool has_plain_direct_path() const { return !trans && Istacks->Max_Intersections > 2; }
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

inline bool acceptable_sphere_depth(double depth)
{
    return depth >= DEPTH_TOLERANCE && depth <= MAX_DISTANCE;
}

// The roots of a sphere test from the ray's closest approach to the centre (t_closest)
// and h = radius^2 - |offset|^2 + t_closest^2 >= DEPTH_TOLERANCE: far root in depth1,
// near root in depth2, and when only one lies in DEPTH_TOLERANCE to MAX_DISTANCE both
// are set to it; answers false when neither does.
inline bool sphere_roots(double t_closest, double h, double& depth1, double& depth2)
{
    const double s = std::sqrt(h);
    depth1 = t_closest + s;  // far root
    depth2 = t_closest - s;  // near root
    if (!acceptable_sphere_depth(depth1)) {
        if (!acceptable_sphere_depth(depth2)) return false;
        depth1 = depth2;
    } else if (!acceptable_sphere_depth(depth2)) {
        depth2 = depth1;
    }
    return true;
}

// The hits of roots from sphere_roots in the order they come off the stack (the far root
// is pushed first, so the near one comes off first); answers their number.
inline int sphere_hits_in_order(double far_depth, double near_depth, double (&depths)[MAX_DIRECT_HITS])
{
    depths[0] = near_depth;
    depths[1] = far_depth;
    return near_depth != far_depth ? 2 : 1;
}

inline int Sphere::intersect_sphere(const Vector& initial, const Vector& direction, bool use_camera_terms,
                                    double& depth1, double& depth2) const
{
    Statistics.Sphere_Tests++;

    // The terms of the ray's origin: cached for the camera location, else computed.
    Vector offset;
    double offset_squared;
    bool inside;
    if (use_camera_terms) {
        offset = camera_offset;
        offset_squared = camera_offset_squared;
        inside = camera_inside != 0;
    } else {
        offset = center - initial;
        offset_squared = dot(offset, offset);
        inside = offset_squared < radius_squared;
    }
    const double t_closest = dot(offset, direction);
    if (!inside && t_closest < DEPTH_TOLERANCE) return 0;
    const double h = radius_squared - offset_squared + t_closest * t_closest;
    if (!(h >= DEPTH_TOLERANCE)) return 0;
    if (!sphere_roots(t_closest, h, depth1, depth2)) return 0;
    Statistics.Sphere_Tests_Succeeded++;
    return 1;
}

inline int Sphere::direct_hits(const Ray& ray, double (&depths)[MAX_DIRECT_HITS]) const
{
    // Through the stack a stack of two entries keeps only the far hit (with an overflow
    // counted): leave that case, and the transformed sphere, to the stack.
    if (!has_plain_direct_path()) return -1;
    double far_depth;
    double near_depth;
    if (!intersect_sphere(ray.initial, ray.direction, ray.primary && camera_cached, far_depth, near_depth))
        return 0;
    return sphere_hits_in_order(far_depth, near_depth, depths);
}

// A plain sphere with the given centre and radius, its extent set (|radius| wide).
std::unique_ptr<Sphere> make_sphere(const Vector& center, double radius);

}  // namespace zorvex
