// The plane: the points P with normal_vector . P + distance = 0; its inside is the half
// space away from the normal. Kept in world space, never with a transform.
#pragma once

#include <memory>

#include "base/constants.h"
#include "base/statistics.h"
#include "geometry/object_model.h"

namespace zorvex {

class Plane final : public Object {
   public:
    Plane();  // normal (0, 1, 0), distance 0, infinite extent

    int all_intersections(const Ray& ray, Istack& stack) const override;
    int direct_hits(const Ray& ray, double (&depths)[MAX_DIRECT_HITS]) const override;
    int inside(const Vector& point) const override;
    void normal(Vector& result, const Vector& point) const override;
    std::unique_ptr<Object> copy() const override;
    // rotate comes to transform through Object's default.
    void translate(const Vector& offset) override;
    void scale(const Vector& factors) override;
    void transform(const Transform& t) override;
    void invert() override;
    // Caches camera_numerator.
    void cache_camera_terms(const Vector& camera_location) override;

    Vector normal_vector{0.0, 1.0, 0.0};  // unit length
    double distance = 0.0;
    // -(normal_vector . camera location + distance), set by cache_camera_terms before
    // the first row.
    double camera_numerator = 0.0;
    int camera_cached = 0;  // camera_numerator is valid

   private:
    // The depth of the ray's hit, when there is one in range; counts the plane tests.
    bool hit_depth(const Ray& ray, double& depth) const;
};

// The numerator of a ray's depth: it depends on the origin alone.
inline double plane_depth_numerator(const Vector& normal_vector, double distance, const Vector& initial)
{
    return -(dot(normal_vector, initial) + distance);
}

inline bool Plane::hit_depth(const Ray& ray, double& depth) const
{
    Statistics.Plane_Tests++;
    const double normal_dot_direction = dot(normal_vector, ray.direction);
    if (normal_dot_direction > -DEPTH_TOLERANCE && normal_dot_direction < DEPTH_TOLERANCE) return false;

    const double numerator = ray.primary && camera_cached
                                 ? camera_numerator
                                 : plane_depth_numerator(normal_vector, distance, ray.initial);
    depth = numerator / normal_dot_direction;
    if (!(depth >= DEPTH_TOLERANCE && depth <= MAX_DISTANCE)) return false;
    Statistics.Plane_Tests_Succeeded++;
    return true;
}

inline int Plane::direct_hits(const Ray& ray, double (&depths)[MAX_DIRECT_HITS]) const
{
    return hit_depth(ray, depths[0]) ? 1 : 0;
}

// A plane with an already normalised normal and the stored distance (the negated scene
// value: the plane y = 3 is normal (0, 1, 0), distance -3).
std::unique_ptr<Plane> make_plane(const Vector& normal, double distance);

}  // namespace zorvex
