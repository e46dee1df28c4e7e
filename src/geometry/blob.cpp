#include "geometry/blob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/report_streams.h"
#include "base/statistics.h"
#include "geometry/istack.h"
#include "geometry/polynomial_solvers.h"

namespace zorvex {

thread_local Blob_Scratch_Record Blob_Scratch;

void reserve_blob_scratch(std::size_t component_count)
{
    const std::size_t events = 2 * component_count;
    if (Blob_Scratch.intervals.size() < events) Blob_Scratch.intervals.resize(events);
}

namespace {

// Smaller leading coefficients of a stretch's quartic count as zero when it is solved
// with the Sturm-sequence solver.
constexpr double BLOB_ZERO_COEFFICIENT = 1e-20;
// The normal where the field has no usable gradient.
constexpr Vector X_AXIS{1.0, 0.0, 0.0};

Blob_Component make_component(const Blob_Component_Values& values)
{
    Blob_Component component;
    component.center = values.center;
    component.strength = values.strength;
    component.radius_squared = values.radius * values.radius;
    const double radius_fourth = component.radius_squared * component.radius_squared;
    if (radius_fourth > 0.0) {
        component.d2_term = -2.0 * values.strength / component.radius_squared;
        component.d4_term = values.strength / radius_fourth;
    }
    component.inert = !(radius_fourth > 0.0) || !std::isfinite(component.radius_squared) ||
                      !std::isfinite(component.d2_term) || !std::isfinite(component.d4_term) ||
                      !std::isfinite(component.strength) || !is_finite(component.center);
    return component;
}

// The component's field along the ray origin + t direction (unit direction), as the
// coefficients of t^4 ... t^0: the squared distance from the centre is t^2 + 2et + d2.
void component_ray_polynomial(const Blob_Component& c, const Vector& origin, const Vector& direction,
                              double field[5])
{
    const Vector offset = origin - c.center;
    const double d2 = dot(offset, offset);
    const double e = dot(offset, direction);
    const double a = c.d4_term;
    const double b = c.d2_term;
    field[0] = a;
    field[1] = 4.0 * a * e;
    field[2] = 2.0 * a * (2.0 * e * e + d2) + b;
    field[3] = 2.0 * e * (2.0 * a * d2 + b);
    field[4] = a * d2 * d2 + b * d2 + c.strength;
}

// Events in depth order; at equal depths the event of the later component in the list
// comes first, which is where inserting the components one by one in list order (each
// event before the first of no smaller depth) puts it.
bool event_before(const Blob_Interval& a, const Blob_Interval& b)
{
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.component > b.component;
}

}  // namespace

Blob::Blob() : Object(STURM_OK_FLAG) {}

std::unique_ptr<Blob> make_blob(double threshold, const std::vector<Blob_Component_Values>& values,
                                std::int32_t sturm)
{
    auto blob = std::make_unique<Blob>();
    blob->threshold = threshold;
    blob->sturm = sturm;
    blob->components.reserve(values.size());

    // The box around the live components; a negative radius reaches as far as its size.
    Vector low{HUGE_EXTENT, HUGE_EXTENT, HUGE_EXTENT};
    Vector high{-HUGE_EXTENT, -HUGE_EXTENT, -HUGE_EXTENT};
    for (const Blob_Component_Values& v : values) {
        const Blob_Component component = make_component(v);
        if (std::fabs(v.strength) < BLOB_DEGENERATE_LIMIT || v.radius < BLOB_DEGENERATE_LIMIT ||
            component.inert)
            std::fputs("Degenerate blob element\n", Streams.Error);
        blob->components.push_back(component);
        if (component.inert) continue;
        const double reach = std::fabs(v.radius);
        low = {std::min(low.x, v.center.x - reach), std::min(low.y, v.center.y - reach),
               std::min(low.z, v.center.z - reach)};
        high = {std::max(high.x, v.center.x + reach), std::max(high.y, v.center.y + reach),
                std::max(high.z, v.center.z + reach)};
    }
    // Without a live component nothing is ever hit: an empty box at the origin.
    if (low.x > high.x) low = high = Vector{};
    blob->extent_low = low;
    blob->extent_size = high - low;
    return blob;
}

double Blob::density(const Vector& point) const
{
    double sum = 0.0;
    for (const Blob_Component& c : components) {
        if (c.inert) continue;
        const Vector offset = point - c.center;
        const double d2 = dot(offset, offset);
        if (d2 < c.radius_squared) sum += d2 * (d2 * c.d4_term + c.d2_term) + c.strength;
    }
    return sum;
}

int Blob::find_intervals(const Vector& origin, const Vector& direction, double min_depth,
                         Blob_Interval* intervals) const
{
    int count = 0;
    for (std::size_t j = 0; j < components.size(); j++) {
        const Blob_Component& c = components[j];
        if (c.inert) continue;
        const Vector offset = c.center - origin;
        const double b = dot(offset, direction);
        const double h = b * b - dot(offset, offset) + c.radius_squared;
        if (!(h >= 1e-5)) continue;  // missed, grazed, or not a number
        const double s = std::sqrt(h);
        double far = b + s;
        double near = b - s;
        if (far < min_depth) far = 0.0;
        if (near < min_depth) near = 0.0;
        // Rounding keeps near <= far, so equal means both were moved to 0 (the sphere lies
        // behind the start) or the sphere is too far away to be told apart: no stretch.
        if (far == near) continue;
        const auto component = static_cast<std::int32_t>(j);
        intervals[count++] = Blob_Interval{0, component, near};
        intervals[count++] = Blob_Interval{1, component, far};
    }
    std::sort(intervals, intervals + count, event_before);
    return count;
}

int Blob::solve_stretch(const double* quartic, double low, double high, double* roots) const
{
    if (!sturm) return solve_quartic(quartic, roots);
    if (std::fabs(quartic[0]) >= BLOB_ZERO_COEFFICIENT)
        return sturm_solve_between(4, quartic, low, high, roots);
    if (std::fabs(quartic[1]) >= BLOB_ZERO_COEFFICIENT)
        return sturm_solve_between(3, quartic + 1, low, high, roots);
    return solve_quadratic(quartic + 2, roots);
}

int Blob::all_intersections(const Ray& ray, Istack& stack) const
{
    Statistics.Blob_Tests++;

    Vector origin = ray.initial;
    Vector direction = ray.direction;
    if (trans) {
        inverse_transform_point(origin, ray.initial, *trans);
        inverse_transform_direction(direction, ray.direction, *trans);
    }
    const double direction_length = length(direction);
    if (direction_length == 0.0) return 0;
    direction = direction / direction_length;

    reserve_blob_scratch(components.size());
    Blob_Interval* intervals = Blob_Scratch.intervals.data();
    const int count = find_intervals(origin, direction, BLOB_MIN_EVENT_DEPTH, intervals);
    if (count == 0) return 0;

    // The quartics are written about the first event, where the ray reaches the blob, and
    // their roots shifted back by its depth: from far off the powers of the distance would
    // outgrow the field's own terms and round them away.
    const double shift = intervals[0].depth;
    const Vector near_point = origin + direction * shift;

    // The field of the active components minus the threshold, t^4 first. Every event
    // that leaves a component active starts a stretch, which ends at the next event (the
    // last event always ends the activity). A component's polynomial is worked out again
    // at its exit from the very same values as at its entry, so the bits subtracted are
    // the bits added and nothing is kept per component.
    double quartic[5] = {0.0, 0.0, 0.0, 0.0, -threshold};
    int active = 0;
    int found = 0;
    for (int k = 0; k < count; k++) {
        const Blob_Interval& event = intervals[k];
        double field[5];
        component_ray_polynomial(components[static_cast<std::size_t>(event.component)], near_point, direction,
                                 field);
        if (event.is_exit) {
            for (int i = 0; i < 5; i++) quartic[i] -= field[i];
            if (--active == 0) continue;
        } else {
            for (int i = 0; i < 5; i++) quartic[i] += field[i];
            active++;
        }

        double roots[ROOT_ARRAY_SIZE];
        const double stretch_end = intervals[k + 1].depth;
        const int root_count = solve_stretch(quartic, event.depth - shift, stretch_end - shift, roots);
        for (int i = 0; i < root_count; i++) {
            const double t = roots[i] + shift;
            if (!(t >= event.depth && t <= stretch_end && t > BLOB_MIN_ROOT_DEPTH)) continue;
            Vector point = origin + direction * t;
            if (trans) transform_point(point, point, *trans);
            if (push_clipped_hit(stack, length(point - ray.initial), point, this)) found = 1;
        }
    }
    if (found) Statistics.Blob_Tests_Succeeded++;
    return found;
}

int Blob::inside(const Vector& point) const
{
    Vector local = point;
    if (trans) inverse_transform_point(local, point, *trans);
    if (density(local) <= threshold - BLOB_INSIDE_TOLERANCE) return inverted;
    return 1 - inverted;
}

void Blob::normal(Vector& result, const Vector& point) const
{
    Vector local = point;
    if (trans) inverse_transform_point(local, point, *trans);
    Vector gradient;  // of the density, negated: it points out of the surface
    // The components' own gradients, squared and summed: the gradient "nearly vanishes"
    // where the components cancel, measured against their own size, which falls with the
    // radius (an absolute limit would turn every normal of a blob of radius 1000 to x).
    double parts_squared = 0.0;
    for (const Blob_Component& c : components) {
        if (c.inert) continue;
        const Vector offset = local - c.center;
        const double d2 = dot(offset, offset);
        if (d2 > c.radius_squared) continue;
        const Vector part = offset * (2.0 * (2.0 * c.d4_term * d2 + c.d2_term));
        gradient = gradient - part;
        parts_squared += dot(part, part);
    }
    result = unit_or(gradient, X_AXIS, std::fmax(1e-5 * parts_squared, std::numeric_limits<double>::min()));
    if (trans) {
        transform_normal(result, result, *trans);
        result = unit_or(result, X_AXIS, std::numeric_limits<double>::min());
    }
}

std::unique_ptr<Object> Blob::copy() const
{
    auto result = std::make_unique<Blob>();
    result->sturm = sturm;
    result->trans = copy_transform(trans.get());
    result->inverted = inverted;
    result->threshold = threshold;
    result->components = components;
    return result;
}

void Blob::transform(const Transform& t)
{
    if (!trans) trans = create_transform();
    transform_extent(extent_low, extent_size, t);
    compose_transforms(*trans, t);
}

void Blob::invert()
{
    inverted = static_cast<std::int16_t>(1 - inverted);
}

void Blob::cache_camera_terms(const Vector&)
{
    reserve_blob_scratch(components.size());
}

void Blob::set_sturm()
{
    sturm = 1;
}

}  // namespace zorvex
