#include "scene/plane_statement.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane.h"
#include "scene/expressions.h"
#include "scene/object_statements.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"

namespace zorvex {

namespace {

// Divides the normal by its length. A zero normal, or one with a component that is not
// a finite number, has no direction: the answer is false (dividing would give a plane
// of NaNs). Components whose squares overflow or vanish are scaled down or up first.
bool normalise_plane_normal(Vector& normal)
{
    double normal_length = length(normal);
    if (normal_length > 0.0 && std::isfinite(normal_length)) {
        normal = normal / normal_length;
        return true;
    }
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z)) {
        return false;
    }
    double largest = std::max({std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z)});
    if (largest == 0.0) {
        return false;
    }
    Vector scaled = normal / largest;
    normal = scaled / length(scaled);
    return true;
}

}  // namespace

std::unique_ptr<Object> read_plane()
{
    open_brace(PLANE_TOKEN);
    if (std::unique_ptr<Object> reused = reuse_declared_object()) {
        return reused;
    }
    Vector normal;
    read_vector(normal);
    skip_comma();
    double distance = read_float();
    if (!normalise_plane_normal(normal)) {
        scene_error("Plane normal must have a non-zero length");
    }
    std::unique_ptr<Object> plane = make_plane(normal, -distance);
    read_object_modifiers(*plane);
    return plane;
}

}  // namespace zorvex
