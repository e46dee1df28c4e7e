/*
 * Finds where a ray meets a flat disc by moving the ray into object space, where the plane stays
 * fixed, and turning the result back into a world depth. The hit and inside tests rely on the unit
 * normal, plane offset and squared radii that make_disc derives once. A change of trans makes both
 * the world extent and the cached camera point stale, so transform renews the first and drops the
 * second until cache_camera_terms runs again.
 */
#include "geometry/disc.h"

#include <cmath>

#include "base/constants.h"
#include "base/statistics.h"
#include "geometry/istack.h"

namespace zorvex {

namespace {

// A ray whose object-space direction meets the normal at less than this is parallel.
constexpr double DISC_PARALLEL = 1e-10;
// Hits nearer than this are the surface the ray starts on.
constexpr double DISC_MIN_DEPTH = 0.001;
// Points this near the plane are outside a plain and an inverted disc alike.
constexpr double DISC_INSIDE_BAND = 1e-5;
// The half thickness of a new disc's extent.
constexpr double NEW_DISC_THICKNESS = 1e-5;

}  // namespace

Disc::Disc() : Object(0)
{
    extent_low = {-1.0, -NEW_DISC_THICKNESS, -1.0};
    extent_size = {2.0, 2.0 * NEW_DISC_THICKNESS, 2.0};
}

std::unique_ptr<Disc> make_disc(const Vector& center, const Vector& normal, double radius, double hole_radius)
{
    auto disc = std::make_unique<Disc>();
    disc->center = center;
    const double normal_length = length(normal);
    // A NaN length fails the first comparison and an infinite one the second, so neither reaches
    // the division.
    if (normal_length > 0.0 && std::isfinite(normal_length)) {
        disc->normal_vector = normal / normal_length;
    } else {
        disc->normal_vector = {};
        disc->fault = Disc_Fault::ZERO_NORMAL;
    }
    if (radius == 0.0 && disc->fault == Disc_Fault::NONE) disc->fault = Disc_Fault::ZERO_RADIUS;
    disc->radius_squared = radius * radius;
    disc->inner_radius_squared = hole_radius * hole_radius;
    // This needs the unit normal from above. Centre (0, 2, 0) with normal (0, 4, 0) gives normal
    // (0, 1, 0) and distance -2, so dot(normal, p) + distance is the signed height of p above the
    // plane.
    disc->distance = -dot(disc->center, disc->normal_vector);
    disc->reset_extent();
    return disc;
}

void Disc::reset_extent()
{
    // Each call starts again from the object-space cube; bounding an already moved box would
    // loosen it with every change. A cube fits whichever way the normal points.
    const double r = std::sqrt(radius_squared);
    extent_low = center - Vector{r, r, r};
    extent_size = {2.0 * r, 2.0 * r, 2.0 * r};
    transform_extent(extent_low, extent_size, trans);
}

int Disc::all_intersections(const Ray& ray, Istack& stack) const
{
    Statistics.Disc_Tests++;
    if (fault != Disc_Fault::NONE) return 0;
    const Vector origin = local_origin(ray, trans, camera);
    Vector direction;
    inverse_transform_direction(direction, ray.direction, trans);
    const double direction_length = length(direction);
    // With unit length the parallel test below compares a cosine, whatever the scale. If trans
    // scales by 2, a world direction of length 1 has object length 0.5, so t = 3 becomes depth 6.
    direction = direction / direction_length;

    const double normal_dot_direction = dot(normal_vector, direction);
    if (std::fabs(normal_dot_direction) < DISC_PARALLEL) return 0;
    const double t = -(dot(normal_vector, origin) + distance) / normal_dot_direction;
    if (t < 0.0) return 0;

    const Vector from_center = origin + direction * t - center;
    const double distance_squared = dot(from_center, from_center);
    // Both comparisons are strict, so a point exactly on the rim or on the hole's edge still
    // counts.
    if (distance_squared < inner_radius_squared || distance_squared > radius_squared) return 0;
    // The object-space depth over the direction's object-space length is the world depth.
    const double depth = t / direction_length;
    // Written as a negated range, the test also refuses a NaN depth.
    if (!(depth >= DISC_MIN_DEPTH && depth <= MAX_DISTANCE)) return 0;
    Statistics.Disc_Tests_Succeeded++;

    return push_clipped_hit(stack, depth, ray.initial + ray.direction * depth, this);
}

int Disc::inside(const Vector& point) const
{
    if (fault != Disc_Fault::NONE) return inverted;
    Vector local;
    inverse_transform_point(local, point, trans);
    const double above = dot(normal_vector, local) + distance;
    // At height -0.000005 a plain disc tests 0.000005 > 0 and answers 0; at +0.000005 an inverted
    // one tests -0.000005 > 0, which fails, and answers 1 - 1 = 0. The radii play no part.
    const double band = inverted ? -DISC_INSIDE_BAND : DISC_INSIDE_BAND;
    return above + band > 0.0 ? inverted : 1 - inverted;
}

void Disc::normal(Vector& result, const Vector&) const
{
    transform_normal(result, normal_vector, trans);
    result = normalize(result);
}

std::unique_ptr<Object> Disc::copy() const
{
    auto result = std::make_unique<Disc>();
    result->trans = trans;
    result->center = center;
    result->normal_vector = normal_vector;
    result->distance = distance;
    result->inner_radius_squared = inner_radius_squared;
    result->radius_squared = radius_squared;
    result->inverted = inverted;
    result->fault = fault;
    return result;
}

void Disc::transform(const Transform& t)
{
    compose_transforms(trans, t);
    camera.valid = false;
    reset_extent();
}

void Disc::invert()
{
    inverted = 1 - inverted;
}

void Disc::cache_camera_terms(const Vector& camera_location)
{
    cache_camera_point(camera, camera_location, trans);
}

}  // namespace zorvex
