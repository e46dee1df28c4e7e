#include "geometry/box.h"

#include <cmath>
#include <limits>
#include <utility>

#include "base/constants.h"
#include "base/statistics.h"
#include "geometry/istack.h"

namespace zorvex {

namespace {

// A direction component this small counts as parallel to that axis's faces.
constexpr double BOX_PARALLEL = 1e-5;
// Hits nearer than this are the surface the ray starts on.
constexpr double BOX_MIN_DEPTH = 0.001;
// How far from a face plane a point still lies on the face, for the normal.
constexpr double BOX_FACE_TOLERANCE = 1e-5;

bool acceptable_depth(double depth)
{
    return depth >= BOX_MIN_DEPTH && depth <= MAX_DISTANCE;
}

// Narrows [t_min, t_max] to the part of the ray between the two face planes of one axis
// (lo and hi, the ray's origin and direction on that axis). Answers false when the ray
// misses the slab within the range: nothing is left, or a parallel ray runs outside it.
bool clip_to_slab(double lo, double hi, double origin, double direction, double& t_min, double& t_max)
{
    if (direction >= -BOX_PARALLEL && direction <= BOX_PARALLEL) return origin >= lo && origin <= hi;
    // Along a negative direction the ray leaves through lo and enters through hi.
    const double exit_plane = direction < 0.0 ? lo : hi;
    const double entry_plane = direction < 0.0 ? hi : lo;
    double t = (exit_plane - origin) / direction;
    if (t < t_min) return false;
    if (t <= t_max) t_max = t;
    t = (entry_plane - origin) / direction;
    if (t >= t_min) {
        if (t > t_max) return false;
        t_min = t;
    }
    return true;
}

// The corners of each axis in increasing order.
void sort_corners(Vector& low, Vector& high)
{
    if (low.x > high.x) std::swap(low.x, high.x);
    if (low.y > high.y) std::swap(low.y, high.y);
    if (low.z > high.z) std::swap(low.z, high.z);
}

bool same_point(const Vector& a, const Vector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

Box::Box() : Object(0)
{
    reset_extent();
}

std::unique_ptr<Box> make_box(const Vector& corner_a, const Vector& corner_b)
{
    auto box = std::make_unique<Box>();
    box->corner1 = corner_a;
    box->corner2 = corner_b;
    sort_corners(box->corner1, box->corner2);
    box->degenerate = same_point(box->corner1, box->corner2);
    box->reset_extent();
    return box;
}

void Box::reset_extent()
{
    extent_low = corner1;
    extent_size = corner2 - corner1;
    if (trans) transform_extent(extent_low, extent_size, *trans);
}

int Box::intersect_box(const Ray& ray, double& depth1, double& depth2) const
{
    Statistics.Box_Tests++;
    if (degenerate) return 0;
    // The direction is not normalised in object space, so its depths are world depths.
    Vector origin = ray.initial;
    Vector direction = ray.direction;
    if (trans) {
        origin = local_origin(ray, *trans, camera);
        inverse_transform_direction(direction, ray.direction, *trans);
    }

    double t_min = 0.0;
    double t_max = std::numeric_limits<double>::max();
    if (!clip_to_slab(corner1.x, corner2.x, origin.x, direction.x, t_min, t_max) ||
        !clip_to_slab(corner1.y, corner2.y, origin.y, direction.y, t_min, t_max) ||
        !clip_to_slab(corner1.z, corner2.z, origin.z, direction.z, t_min, t_max))
        return 0;

    depth1 = t_min;
    depth2 = t_max;
    if (!acceptable_depth(depth1)) {
        if (!acceptable_depth(depth2)) return 0;
        depth1 = depth2;
    } else if (!acceptable_depth(depth2)) {
        depth2 = depth1;
    }
    Statistics.Box_Tests_Succeeded++;
    return 1;
}

int Box::all_intersections(const Ray& ray, Istack& stack) const
{
    double depth1;
    double depth2;
    if (!intersect_box(ray, depth1, depth2)) return 0;

    int found = push_clipped_hit(stack, depth1, ray.initial + ray.direction * depth1, this);
    if (depth2 != depth1 && push_clipped_hit(stack, depth2, ray.initial + ray.direction * depth2, this))
        found = 1;
    return found;
}

int Box::inside(const Vector& point) const
{
    if (degenerate) return inverted;
    Vector local = point;
    if (trans) inverse_transform_point(local, point, *trans);
    const bool outside = local.x < corner1.x || local.x > corner2.x || local.y < corner1.y ||
                         local.y > corner2.y || local.z < corner1.z || local.z > corner2.z;
    return outside ? inverted : 1 - inverted;
}

void Box::normal(Vector& result, const Vector& point) const
{
    Vector local = point;
    if (trans) inverse_transform_point(local, point, *trans);
    auto on = [](double coordinate, double face) {
        return std::fabs(coordinate - face) < BOX_FACE_TOLERANCE;
    };
    if (on(local.x, corner2.x))
        result = {1.0, 0.0, 0.0};
    else if (on(local.x, corner1.x))
        result = {-1.0, 0.0, 0.0};
    else if (on(local.y, corner2.y))
        result = {0.0, 1.0, 0.0};
    else if (on(local.y, corner1.y))
        result = {0.0, -1.0, 0.0};
    else if (on(local.z, corner2.z))
        result = {0.0, 0.0, 1.0};
    else if (on(local.z, corner1.z))
        result = {0.0, 0.0, -1.0};
    else
        result = {1.0, 0.0, 0.0};
    if (trans) {
        transform_normal(result, result, *trans);
        result = normalize(result);
    }
}

std::unique_ptr<Object> Box::copy() const
{
    auto result = std::make_unique<Box>();
    result->trans = copy_transform(trans.get());
    result->corner1 = corner1;
    result->corner2 = corner2;
    result->inverted = inverted;
    result->degenerate = degenerate;
    return result;
}

void Box::translate(const Vector& offset)
{
    if (trans) {
        transform(translation(offset));
        return;
    }
    corner1 = corner1 + offset;
    corner2 = corner2 + offset;
    extent_low = corner1;
}

void Box::scale(const Vector& factors)
{
    if (trans) {
        transform(scaling(factors));
        return;
    }
    corner1 = multiply(corner1, factors);
    corner2 = multiply(corner2, factors);
    sort_corners(corner1, corner2);
    reset_extent();
}

void Box::transform(const Transform& t)
{
    if (!trans) trans = create_transform();
    compose_transforms(*trans, t);
    camera.valid = false;
    reset_extent();
}

void Box::invert()
{
    inverted = 1 - inverted;
}

void Box::cache_camera_terms(const Vector& camera_location)
{
    if (trans) cache_camera_point(camera, camera_location, *trans);
}

}  // namespace zorvex
