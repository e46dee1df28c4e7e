/*
 * Keeps a plane as a unit normal and a distance, and applies each change directly to those two
 * values. Hit tests go through hit_depth, which can reuse a numerator cached for the camera, so
 * caching belongs after the last change to the plane.
 */
#include "geometry/plane.h"

#include "base/constants.h"
#include "base/statistics.h"
#include "geometry/istack.h"

namespace zorvex {

Plane::Plane() : Object(0, Direct_Kind::PLANE) {}

std::unique_ptr<Plane> make_plane(const Vector& normal, double distance)
{
    auto plane = std::make_unique<Plane>();
    plane->normal_vector = normal;
    plane->distance = distance;
    return plane;
}

int Plane::all_intersections(const Ray& ray, Istack& stack) const
{
    double depth;
    // The && matters: depth is set only when hit_depth succeeds.
    return hit_depth(ray, depth) && push_clipped_hit(stack, depth, ray.initial + ray.direction * depth, this);
}

void Plane::cache_camera_terms(const Vector& camera_location)
{
    camera_numerator = plane_depth_numerator(normal_vector, distance, camera_location);
    camera_cached = 1;
}

int Plane::inside(const Vector& point) const
{
    // For y = 3 (distance -3), the point (0, 2, 0) gives -1 and is inside, while (0, 4, 0) gives 1
    // and is not.
    return dot(normal_vector, point) + distance <= DEPTH_TOLERANCE;
}

void Plane::normal(Vector& result, const Vector&) const
{
    result = normal_vector;
}

std::unique_ptr<Object> Plane::copy() const
{
    auto result = make_plane(normal_vector, distance);
    result->camera_numerator = camera_numerator;
    result->camera_cached = camera_cached;
    return result;
}

void Plane::translate(const Vector& offset)
{
    distance -= dot(normal_vector, offset);
}

// Factors must be non-zero. Scaling y = 3 by 2 gives the normal (0, 0.5, 0) of length 0.5;
// dividing both values by it yields distance -6, the plane y = 6.
void Plane::scale(const Vector& factors)
{
    const Vector scaled{normal_vector.x / factors.x, normal_vector.y / factors.y,
                        normal_vector.z / factors.z};
    const double scaled_length = length(scaled);
    normal_vector = scaled / scaled_length;
    distance /= scaled_length;
}

void Plane::transform(const Transform& t)
{
    // Normals go through the inverse transpose; a point of the plane goes through the
    // forward matrix, and the new distance puts that point back on the plane.
    const Vector point_on_plane = normal_vector * -distance;
    Vector moved_normal;
    transform_normal(moved_normal, normal_vector, t);
    normal_vector = normalize(moved_normal);
    Vector moved_point;
    transform_point(moved_point, point_on_plane, t);
    // Needs the normal already normalised, as distance is measured along it.
    distance = -dot(normal_vector, moved_point);
}

// Negating both values keeps the surface and swaps its sides.
void Plane::invert()
{
    normal_vector = -normal_vector;
    distance = -distance;
}

}  // namespace zorvex
