#include "geometry/cone.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/constants.h"
#include "base/statistics.h"
#include "geometry/istack.h"

namespace zorvex {

namespace {

// End points nearer than this coincide; radii nearer than this are equal.
constexpr double CONE_TOLERANCE = 1e-5;
// Local roots are accepted strictly between these.
constexpr double CONE_MIN_DEPTH = 1e-6;
constexpr double CONE_MAX_DEPTH = 1e7;
// A quadratic coefficient this small makes the side equation linear (or void).
constexpr double CONE_SMALL_COEFFICIENT = 1e-5;
// Above this local z a point is on the wide cap, for the normal.
constexpr double WIDE_CAP_Z = 0.99999;

// A scale factor the coordinate transform can invert: finite and non-zero, with a
// finite reciprocal.
bool invertible_scale(double factor)
{
    return std::isfinite(factor) && std::isfinite(1.0 / factor);
}

// The roots of one ray, in object space, gathered as world depths.
struct Cone_Roots {
    const Vector& origin;     // object space
    const Vector& direction;  // object space, unit length
    double direction_length;  // of the object-space direction before normalising
    double (&depths)[4];
    int count = 0;

    bool in_depth_range(double t) const { return t > CONE_MIN_DEPTH && t < CONE_MAX_DEPTH; }
    // A side root, kept when its z lies within low to high.
    void try_side(double t, double low, double high)
    {
        if (!in_depth_range(t)) return;
        const double z = origin.z + t * direction.z;
        if (z >= low && z <= high) depths[count++] = t / direction_length;
    }
    // The cap in the plane z = cap_plane, kept when the hit lies within the radius
    // whose square is given.
    void try_cap(double cap_plane, double radius_squared)
    {
        const double t = (cap_plane - origin.z) / direction.z;
        if (!in_depth_range(t)) return;
        const double x = origin.x + t * direction.x;
        const double y = origin.y + t * direction.y;
        if (x * x + y * y <= radius_squared) depths[count++] = t / direction_length;
    }
};

}  // namespace

Cone::Cone() : Object(0)
{
    reset_extent();
}

std::unique_ptr<Cone> make_cylinder()
{
    auto cylinder = std::make_unique<Cone>();
    cylinder->base_radius = 1.0;
    cylinder->cylinder = 1;
    return cylinder;
}

Cone_Setup Cone::cylinder_setup()
{
    Vector axis = apex - base;
    const double axis_length = length(axis);
    if (!(axis_length >= CONE_TOLERANCE)) return Cone_Setup::POINTS_COINCIDE;
    axis = axis / axis_length;
    cap_z = 0.0;
    return finish_setup(base, axis, axis_length);
}

Cone_Setup Cone::cone_setup()
{
    // Radii within the tolerance in either order make a cylinder; compared after the
    // swap below, a slightly wider base would give a cone of enormous height instead.
    if (std::fabs(apex_radius - base_radius) < CONE_TOLERANCE) {
        cylinder = 1;
        apex_radius = base_radius = std::max(apex_radius, base_radius);
        return cylinder_setup();
    }
    if (apex_radius < base_radius) {
        std::swap(apex, base);
        std::swap(apex_radius, base_radius);
    }
    Vector axis = apex - base;
    const double axis_length = length(axis);
    if (!(axis_length >= CONE_TOLERANCE)) return Cone_Setup::POINTS_COINCIDE;
    axis = axis / axis_length;

    // From the narrow end back to where the radius would be zero.
    const double to_point = base_radius * axis_length / (apex_radius - base_radius);
    const double unit_length = axis_length + to_point;
    cap_z = invertible_scale(unit_length) ? to_point / unit_length : 0.0;
    return finish_setup(base - axis * to_point, axis, unit_length);
}

Cone_Setup Cone::finish_setup(const Vector& origin, const Vector& axis, double unit_length)
{
    degenerate = !invertible_scale(apex_radius) || !invertible_scale(unit_length);
    if (degenerate) {
        // The axis from base to apex, at radius 1 so the transform stays invertible.
        cap_z = 0.0;
        compute_coordinate_transform(trans, base, axis, 1.0, length(apex - base));
    } else {
        compute_coordinate_transform(trans, origin, axis, apex_radius, unit_length);
    }
    camera.valid = false;
    reset_extent();
    return degenerate ? Cone_Setup::DEGENERATE : Cone_Setup::READY;
}

void Cone::reset_extent()
{
    if (degenerate) {
        extent_low = {0.0, 0.0, 0.0};
        extent_size = {0.0, 0.0, 1.0};
    } else {
        // The unit box (-1, -1, 0) to (1, 1, 1), grown to a narrow end that lies below
        // the point or beyond the wide end (the radii of such cones differ in sign).
        const double half_width = std::max(1.0, std::fabs(cap_z));
        const double low_z = std::min(0.0, cap_z);
        extent_low = {-half_width, -half_width, low_z};
        extent_size = {2.0 * half_width, 2.0 * half_width, std::max(1.0, cap_z) - low_z};
    }
    transform_extent(extent_low, extent_size, trans);
}

int Cone::intersect_cone(const Ray& ray, double (&depths)[4]) const
{
    Statistics.Cone_Tests++;
    if (degenerate) return 0;
    const Vector origin = local_origin(ray, trans, camera);
    Vector direction;
    inverse_transform_direction(direction, ray.direction, trans);
    const double direction_length = length(direction);
    direction = direction / direction_length;
    Cone_Roots roots{origin, direction, direction_length, depths};

    const Vector& p = origin;
    const Vector& d = direction;
    if (cylinder) {
        const double a = d.x * d.x + d.y * d.y;
        if (a > CONE_SMALL_COEFFICIENT) {
            const double b = p.x * d.x + p.y * d.y;
            const double c = p.x * p.x + p.y * p.y - 1.0;
            const double discriminant = b * b - a * c;
            if (discriminant >= 0.0) {
                const double s = std::sqrt(discriminant);
                roots.try_side((-b + s) / a, 0.0, 1.0);
                roots.try_side((-b - s) / a, 0.0, 1.0);
            }
        }
    } else {
        const double a = d.x * d.x + d.y * d.y - d.z * d.z;
        const double b = p.x * d.x + p.y * d.y - p.z * d.z;
        const double c = p.x * p.x + p.y * p.y - p.z * p.z;
        if (std::fabs(a) < CONE_SMALL_COEFFICIENT) {
            if (std::fabs(b) > CONE_SMALL_COEFFICIENT) roots.try_side(-c / (2.0 * b), cap_z, 1.0);
        } else {
            const double discriminant = b * b - a * c;
            if (discriminant >= 0.0) {
                const double s = std::sqrt(discriminant);
                roots.try_side((-b - s) / a, cap_z, 1.0);
                roots.try_side((-b + s) / a, cap_z, 1.0);
            }
        }
    }
    // A ray parallel to the caps never meets them.
    if (closed && d.z != 0.0) {
        roots.try_cap(1.0, 1.0);
        roots.try_cap(cap_z, cylinder ? 1.0 : cap_z * cap_z);
    }

    Statistics.Cone_Tests_Succeeded += roots.count;
    return roots.count;
}

int Cone::all_intersections(const Ray& ray, Istack& stack) const
{
    double depths[4];
    const int count = intersect_cone(ray, depths);
    int pushed = 0;
    for (int i = 0; i < count; i++)
        pushed += push_clipped_hit(stack, depths[i], ray.initial + ray.direction * depths[i], this);
    return pushed;
}

int Cone::inside(const Vector& point) const
{
    if (degenerate) return inverted;
    Vector local;
    inverse_transform_point(local, point, trans);
    const double margin = inverted ? -CONE_TOLERANCE : CONE_TOLERANCE;
    const double r_squared = local.x * local.x + local.y * local.y;
    const bool within = cylinder ? r_squared <= 1.0 + margin && local.z >= -margin && local.z <= 1.0 + margin
                                 : r_squared <= local.z * local.z + margin && local.z >= cap_z - margin &&
                                       local.z <= 1.0 + margin;
    return within ? 1 - inverted : inverted;
}

void Cone::normal(Vector& result, const Vector& point) const
{
    Vector local;
    inverse_transform_point(local, point, trans);
    if (local.z > WIDE_CAP_Z)
        result = {0.0, 0.0, 1.0};
    else if (local.z < cap_z + CONE_TOLERANCE)
        result = {0.0, 0.0, -1.0};
    else
        result = {local.x, local.y, cylinder ? 0.0 : -local.z};
    transform_normal(result, result, trans);
    result = normalize(result);
}

std::unique_ptr<Object> Cone::copy() const
{
    auto result = std::make_unique<Cone>();
    result->trans = trans;
    result->cylinder = cylinder;
    result->closed = closed;
    result->apex = apex;
    result->base = base;
    result->apex_radius = apex_radius;
    result->base_radius = base_radius;
    result->cap_z = cap_z;
    result->inverted = inverted;
    result->degenerate = degenerate;
    return result;
}

void Cone::transform(const Transform& t)
{
    compose_transforms(trans, t);
    camera.valid = false;
    reset_extent();
}

void Cone::invert()
{
    inverted = 1 - inverted;
}

void Cone::cache_camera_terms(const Vector& camera_location)
{
    cache_camera_point(camera, camera_location, trans);
}

}  // namespace zorvex
