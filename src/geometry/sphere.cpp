/*
 * Intersects rays with a ball, tests points against it and gives its normals, on one of two paths
 * chosen by whether trans is set. Without trans, centre and radius are world values that moves
 * change in place. With it they stay fixed in object space, moves accumulate in trans, and rays,
 * points and normals are carried across. The cached camera terms depend on centre and radius and
 * are not refreshed with them, so cache_camera_terms has to run after the last change.
 */
#include "geometry/sphere.h"

#include <cmath>

#include "base/constants.h"
#include "base/statistics.h"
#include "geometry/istack.h"

namespace zorvex {

Sphere::Sphere() : Object(0, Direct_Kind::SPHERE) {}

std::unique_ptr<Sphere> make_sphere(const Vector& center, double radius)
{
    auto sphere = std::make_unique<Sphere>();
    sphere->center = center;
    sphere->set_radius(radius);
    sphere->reset_extent();
    return sphere;
}

void Sphere::set_radius(double new_radius)
{
    // The sign is kept in inverse_radius but lost in radius_squared, so a negative radius affects
    // normals and not hits. The extent is left to reset_extent.
    radius = new_radius;
    radius_squared = radius * radius;
    inverse_radius = 1.0 / radius;
}

void Sphere::reset_extent()
{
    // A negative radius (from the scene or a negative uniform scale) still bounds the
    // same ball.
    const double r = std::fabs(radius);
    extent_low = center - Vector{r, r, r};
    extent_size = {2.0 * r, 2.0 * r, 2.0 * r};
}

void Sphere::cache_camera_terms(const Vector& camera_location)
{
    if (trans) return;  // a transformed sphere meets every ray in object space
    camera_offset = center - camera_location;
    camera_offset_squared = dot(camera_offset, camera_offset);
    // From inside, a ray meets the surface even when the centre lies behind it, so
    // intersect_sphere skips its early rejection when this is set.
    camera_inside = camera_offset_squared < radius_squared;
    camera_cached = 1;
}

int Sphere::all_intersections(const Ray& ray, Istack& stack) const
{
    return trans ? transformed_sphere_all_intersections(ray, stack) : sphere_all_intersections(ray, stack);
}

int Sphere::sphere_all_intersections(const Ray& ray, Istack& stack) const
{
    double depths[2];
    if (!intersect_sphere(ray.initial, ray.direction, ray.primary && camera_cached, depths[0], depths[1]))
        return 0;

    int found = 0;
    const int count = depths[1] != depths[0] ? 2 : 1;
    for (int i = 0; i < count; i++) {
        const Vector point = ray.initial + ray.direction * depths[i];
        if (push_clipped_hit(stack, depths[i], point, this)) found = 1;
    }
    return found;
}

int Sphere::transformed_sphere_all_intersections(const Ray& ray, Istack& stack) const
{
    Vector local_initial;
    Vector local_direction;
    inverse_transform_point(local_initial, ray.initial, *trans);
    inverse_transform_direction(local_direction, ray.direction, *trans);
    const double local_length = length(local_direction);
    if (local_length == 0.0) return 0;
    // The root formula in intersect_sphere has no term for the direction's length, so it needs a
    // unit vector.
    local_direction = local_direction / local_length;

    double depths[2];
    // The cached terms are in world space, so they must not be used with a local ray.
    if (!intersect_sphere(local_initial, local_direction, false, depths[0], depths[1])) return 0;

    int found = 0;
    const int count = depths[1] != depths[0] ? 2 : 1;
    for (int i = 0; i < count; i++) {
        Vector point;
        // With radius 1 at the origin scaled by (2, 1, 1), a ray from (-5, 0, 0) along +x starts
        // locally at -2.5. Its near local depth 1.5 gives local point (-1, 0, 0), world point (-2,
        // 0, 0) and depth 3.
        transform_point(point, local_initial + local_direction * depths[i], *trans);
        // The local depth is measured in object space; report the world distance.
        const double depth = length(point - ray.initial);
        if (push_clipped_hit(stack, depth, point, this)) found = 1;
    }
    return found;
}

int Sphere::inside(const Vector& point) const
{
    return trans ? inside_transformed_sphere(point) : inside_sphere(point);
}

int Sphere::inside_sphere(const Vector& point) const
{
    const Vector offset = center - point;
    // The excess compares squared distances: with radius 2, a point 3 from the centre gives 9 - 4
    // = 5, and one at distance 1 gives -3.
    const double excess = dot(offset, offset) - radius_squared;
    return inverted ? excess > DEPTH_TOLERANCE : excess < DEPTH_TOLERANCE;
}

int Sphere::inside_transformed_sphere(const Vector& point) const
{
    Vector local;
    inverse_transform_point(local, point, *trans);
    return inside_sphere(local);
}

void Sphere::normal(Vector& result, const Vector& point) const
{
    if (trans)
        transformed_sphere_normal(result, point);
    else
        sphere_normal(result, point);
}

// With a negative radius (from the scene or a uniform scale by a negative factor) the
// ball is the same but this normal points inward. That is kept: shading turns each
// normal to face the incoming ray before lighting with it.
void Sphere::sphere_normal(Vector& result, const Vector& point) const
{
    result = (point - center) * inverse_radius;
}

void Sphere::transformed_sphere_normal(Vector& result, const Vector& point) const
{
    Vector local;
    inverse_transform_point(local, point, *trans);
    transform_normal(result, (local - center) * inverse_radius, *trans);
    result = normalize(result);
}

std::unique_ptr<Object> Sphere::copy() const
{
    auto result = std::make_unique<Sphere>();
    result->trans = copy_transform(trans.get());
    result->center = center;
    result->radius = radius;
    result->radius_squared = radius_squared;
    result->inverse_radius = inverse_radius;
    result->camera_offset = camera_offset;
    result->camera_offset_squared = camera_offset_squared;
    result->camera_inside = camera_inside;
    result->camera_cached = camera_cached;
    result->inverted = inverted;
    return result;
}

void Sphere::translate(const Vector& offset)
{
    if (trans) {
        transform(translation(offset));
    } else {
        center = center + offset;
        extent_low = extent_low + offset;
    }
}

void Sphere::rotate(const Vector& angles)
{
    Transform t;
    compute_rotation_transform(t, angles);
    if (trans) {
        transform(t);
    } else {
        // Turning a ball about the origin moves only its centre, so the sphere can stay plain.
        transform_point(center, center, t);
        reset_extent();
    }
}

void Sphere::scale(const Vector& factors)
{
    // This must come before the branch below, so that a first non-uniform scale already goes
    // through trans. In the plain branch all factors are equal and x stands for the three.
    if ((factors.x != factors.y || factors.x != factors.z) && !trans) become_transformed();
    if (trans) {
        transform(scaling(factors));
    } else {
        center = center * factors.x;
        set_radius(radius * factors.x);
        reset_extent();
    }
}

void Sphere::transform(const Transform& t)
{
    become_transformed();
    compose_transforms(*trans, t);
    // The box is rebuilt in object space and carried through the whole of trans. Applying trans to
    // the old world box would repeat the earlier moves.
    reset_extent();
    transform_extent(extent_low, extent_size, *trans);
}

void Sphere::become_transformed()
{
    // An existing trans is kept because it holds the moves made so far; a new one leaves the
    // sphere where it is.
    if (!trans) trans = create_transform();
}

void Sphere::invert()
{
    // Only inside_sphere reads this flag here; hits and normals are the same either way.
    inverted = !inverted;
}

}  // namespace zorvex
