#include "render/shadows.h"

#include <cmath>

#include "base/statistics.h"
#include "geometry/bounding_slabs.h"
#include "geometry/direct_hits.h"
#include "geometry/istack.h"
#include "geometry/object_model.h"
#include "render/frame.h"
#include "render/frame_list.h"
#include "render/frame_slabs.h"
#include "render/light_source.h"
#include "render/shading_state.h"
#include "render/surface_layers.h"

namespace zorvex {

namespace {

// Hits nearer than this to the point or to the light do not shadow.
constexpr double SHADOW_TOLERANCE = 0.001;
// Corner colours further apart than this make an area-light rectangle subdivide.
constexpr double AREA_LIGHT_COLOUR_DIFFERENCE = 0.1;

// Whether the hit lies between the ends and may shadow.
bool shadowing_depth(double depth, double distance)
{
    return depth > SHADOW_TOLERANCE && depth < distance - SHADOW_TOLERANCE;
}

// Counts the shadowing hit and filters the light by it; answers true when that left the
// light black.
bool hit_blocks_light(const Intersection& hit, Colour& light_colour)
{
    ++Statistics.Shadow_Rays_Succeeded;
    filter_light_colour(hit, light_colour);
    return rgb_below(light_colour, NEGLIGIBLE_COLOUR);
}

// Takes the hits off the stack from the top down and filters the light by each one that
// lies between the ends and may shadow. Answers true when one blocked the light; `first`
// turns false at each hit that filtered without blocking.
bool stack_blocks_light(Istack& stack, double distance, Colour& light_colour, bool& first)
{
    Intersection hit;
    while (pop_intersection(stack, hit)) {
        if (hit.object->no_shadow) continue;
        if (!shadowing_depth(hit.depth, distance)) continue;
        if (filter_shadow_hit(hit, light_colour, stack)) return true;
        first = false;
    }
    return false;
}

// The same filtering as stack_blocks_light for an object with a direct path, from its
// hits nearest first (as they come off the stack), without a stack.
bool direct_hits_block_light(const Object& object, const Ray& ray, const double* depths, int count,
                             double distance, Colour& light_colour, bool& first)
{
    if (object.no_shadow) return false;
    for (int i = 0; i < count; ++i) {
        if (!shadowing_depth(depths[i], distance)) continue;
        Intersection hit;
        hit.depth = depths[i];
        hit.point = ray.initial + ray.direction * depths[i];
        hit.object = &object;
        if (hit_blocks_light(hit, light_colour)) return true;
        first = false;
    }
    return false;
}

// Tests one object (through a stack of its own where it has no direct path); answers true
// when it blocked the light.
bool object_blocks_light(const Object& object, const Ray& ray, double distance, Colour& light_colour,
                         bool& first)
{
    ++Statistics.Shadow_Ray_Tests;
    if (has_direct_path(object)) {
        double depths[MAX_DIRECT_HITS];
        const int count = object_direct_hits(object, ray, depths);
        if (count >= 0)
            return direct_hits_block_light(object, ray, depths, count, distance, light_colour, first);
    }
    Istack& stack = open_istack();
    const bool blocked = ray_in_bounds(ray, object.bounded_by()) && object.all_intersections(ray, stack) &&
                         stack_blocks_light(stack, distance, light_colour, first);
    close_istack(stack);
    return blocked;
}

// The list search after the cache: every object in list order but the cached one, until
// one blocks the light. Answers that object when it was the first thing met that changed
// the light, else null.
const Object* list_blocker(const Object* cached, const Ray& ray, double distance, Colour& light_colour)
{
    bool first = true;
    // Frame.Objects holds the object list back to front: walk it in list order.
    for (auto object = Frame.Objects.rbegin(); object != Frame.Objects.rend(); ++object) {
        if (object->get() == cached) continue;
        if (object_blocks_light(**object, ray, distance, light_colour, first))
            return first ? object->get() : nullptr;
    }
    return nullptr;
}

// The same along Frame.List, a group's spheres tested side by side (frame_list.h).
const Object* packed_list_blocker(const Object* cached, const Ray& ray, double distance, Colour& light_colour)
{
    bool first = true;
    for (const List_Step& step : Frame.List.steps) {
        if (step.object != nullptr) {
            if (step.never_hit) {
                ++Statistics.Shadow_Ray_Tests;
                continue;
            }
            if (step.object == cached) continue;
            if (object_blocks_light(*step.object, ray, distance, light_colour, first))
                return first ? step.object : nullptr;
            continue;
        }
        const Sphere* blocker = visit_sphere_group<Chosen_Lanes>(
            Frame.List.groups[step.group], ray, cached, Statistics.Shadow_Ray_Tests,
            [&](const Sphere& sphere, const double* depths, int count) {
                return direct_hits_block_light(sphere, ray, depths, count, distance, light_colour, first);
            });
        if (blocker != nullptr) return first ? blocker : nullptr;
    }
    return nullptr;
}

// The hierarchy's search after the cache: the nearest surface at a time from the point
// towards the light, each filtering the light unless it casts no shadow or belongs to the
// cached object (tried already), until the light is black. Like the list search it
// looks only beyond 0.001 from the point and from each surface met, and not within 0.001
// of the light, so a surface never shadows itself through rounding. Answers the object of
// the hierarchy that blocked the light when nothing was met before, else null.
const Object* hierarchy_blocker(const Object* cached, const Ray& light_ray, double distance,
                                Colour& light_colour)
{
    Ray ray;  // the light ray's ends alone: a shadow ray has no containing stack
    ray.initial = light_ray.initial + light_ray.direction * SHADOW_TOLERANCE;
    ray.direction = light_ray.direction;
    double remaining = distance - 2.0 * SHADOW_TOLERANCE;
    for (bool first = true; remaining > 0.0; first = false) {
        ++Statistics.Shadow_Ray_Tests;
        Intersection hit;
        hit.depth = remaining;
        const Object* top_object = nullptr;
        if (!intersect_bounding_slabs(Frame.Slabs, ray, hit, top_object)) return nullptr;
        if (!hit.object->no_shadow && top_object != cached && hit_blocks_light(hit, light_colour))
            return first ? top_object : nullptr;
        ray.initial = hit.point + ray.direction * SHADOW_TOLERANCE;
        remaining -= hit.depth + SHADOW_TOLERANCE;
    }
    return nullptr;
}

// Whether the solid has a hit on the ray within SHADOW_TOLERANCE (and short of the light);
// the kind's own tolerance keeps out the surface the ray starts on. Sets crossing to it.
bool near_hit_of(const Object& solid, const Ray& ray, double distance, Intersection& crossing)
{
    Istack& stack = open_istack();
    bool found = false;
    if (solid.all_intersections(ray, stack)) {
        while (!found && pop_intersection(stack, crossing))
            found = crossing.depth <= SHADOW_TOLERANCE && crossing.depth < distance - SHADOW_TOLERANCE;
    }
    stack.top = 0;
    close_istack(stack);
    return found;
}

// The crossing of the surface of the solid the light ray starts from that the searches
// skip: a ray that goes into that solid must come out of it again, and by an edge or a
// rim (lit from inside) it does so within SHADOW_TOLERANCE. It has crossed when it is
// outside the solid at SHADOW_TOLERANCE, or when the solid has a hit before (the
// inside test of some kinds takes points a hair outside as inside). That surface (where
// the ray crossed, else at the start) filters the light once; answers true when it
// blocked it.
bool start_solid_blocks_light(const Shadow_Start& start, const Ray& ray, double distance,
                              Colour& light_colour)
{
    if (start.solid == nullptr || start.solid->no_shadow || !(dot(start.outward, ray.direction) < 0.0))
        return false;
    if (!(distance > 2.0 * SHADOW_TOLERANCE)) return false;
    Intersection crossing;
    crossing.point = ray.initial;
    crossing.object = start.solid;
    if (inside_object(ray.initial + ray.direction * SHADOW_TOLERANCE, *start.solid) &&
        !near_hit_of(*start.solid, ray, distance, crossing))
        return false;
    return hit_blocks_light(crossing, light_colour);
}

}  // namespace

Shadow_Start shadow_start(const Intersection& hit, const Vector& normal, const Ray& ray)
{
    if (hit.object->type_flags & PATCH_FLAG) return {};
    // The rule matters only where the viewer is inside the solid, so the eye ray leaves
    // it at the hit. The normal of an inverted solid (or of one whose inside the kind
    // reckons the other way) points into it: a step along it stays inside. A smoothed
    // normal can mislead that step, so the eye ray's own way out must agree with it.
    if (!inside_object(hit.point - ray.direction * SHADOW_TOLERANCE, *hit.object)) return {};
    const bool into = inside_object(hit.point + normal * SHADOW_TOLERANCE, *hit.object) != 0;
    const Vector outward = into ? -normal : normal;
    if (!(dot(outward, ray.direction) > 0.0)) return {};
    return {hit.object, outward};
}

void block_point_light(std::size_t light_index, double distance, const Ray& light_ray,
                       const Shadow_Start& start, Colour& light_colour)
{
    // A light at the point itself leaves no room for anything in between.
    if (distance == 0.0) return;
    if (start_solid_blocks_light(start, light_ray, distance, light_colour)) return;
    Light_Shading_State& state = Shading.lights[light_index];
    const Ray& ray = light_ray;

    bool first = true;
    if (state.shadow_cache != nullptr &&
        object_blocks_light(*state.shadow_cache, ray, distance, light_colour, first)) {
        ++Statistics.Shadow_Cache_Hits;
        return;
    }

    // Only a blocker met before anything else changed the light takes the cache.
    const Object* blocker =
        frame_uses_slabs()    ? hierarchy_blocker(state.shadow_cache, ray, distance, light_colour)
        : frame_list_usable() ? packed_list_blocker(state.shadow_cache, ray, distance, light_colour)
                              : list_blocker(state.shadow_cache, ray, distance, light_colour);
    if (blocker != nullptr) state.shadow_cache = blocker;
}

bool filter_shadow_hit(const Intersection& hit, Colour& light_colour, Istack& stack)
{
    if (!hit_blocks_light(hit, light_colour)) return false;
    stack.top = 0;
    return true;
}

void filter_light_colour(const Intersection& hit, Colour& light_colour)
{
    if (!quality(QUALITY_SHADOWS)) return;
    const Texture* top = resolve_texture(hit.object->texture.get(), hit.point);
    if (top == nullptr) return;
    const Colour transparency = visit_layers(*top, hit.point, [](const Texture&, Colour&, const Colour&) {});
    if (std::fabs(transparency.filter) < NEGLIGIBLE_COLOUR) {
        light_colour = Colour{};
        return;
    }
    const Finish& finish = layer_finish(*top);
    const double strength = (finish.refraction > 0.0 ? finish.refraction : 1.0) * transparency.filter;
    light_colour.red *= transparency.red * strength;
    light_colour.green *= transparency.green * strength;
    light_colour.blue *= transparency.blue * strength;
}

namespace {

// One call of the area-light sampling: the light, the point it lights and the colour
// each new sample starts from.
struct Area_Light_Call {
    std::size_t light_index;
    const Light_Source& light;
    const Vector& point;
    const Shadow_Start& start;
    const Colour& start_colour;
};

struct Grid_Rectangle {
    int u_low, v_low, u_high, v_high;
};

// The shadow-filtered colour of grid sample (u, v), taken once per call: later reads
// come from the grid.
Colour grid_sample(const Area_Light_Call& call, int u, int v)
{
    Colour& cell = Shading.area_samples[static_cast<std::size_t>(u) * call.light.area_size2 + v];
    if (cell.red >= 0.0) return cell;
    double fu = u;
    double fv = v;
    if (call.light.jitter) {
        fu += (random_number(Shading.random) % 4096) / 4096.0 - 0.5;
        fv += (random_number(Shading.random) % 4096) / 4096.0 - 0.5;
    }
    const Light_Shading_State& state = Shading.lights[call.light_index];
    const Vector position =
        call.light.location + state.grid_offset + state.axis1_step * fu + state.axis2_step * fv;
    Ray ray;
    double distance = 0.0;
    aim_light_ray(position, call.point, ray, distance);
    cell = call.start_colour;
    block_point_light(call.light_index, distance, ray, call.start, cell);
    return cell;
}

// The average of the rectangle's four corner samples, each corner replaced by the
// average of its quadrant where the rectangle is subdivided.
Colour sample_rectangle(const Area_Light_Call& call, const Grid_Rectangle& r, int level)
{
    Colour sample[4] = {grid_sample(call, r.u_low, r.v_low), grid_sample(call, r.u_high, r.v_low),
                        grid_sample(call, r.u_low, r.v_high), grid_sample(call, r.u_high, r.v_high)};
    const bool divisible = r.u_high - r.u_low > 1 || r.v_high - r.v_low > 1;
    const bool differ = colour_distance(sample[0], sample[1]) > AREA_LIGHT_COLOUR_DIFFERENCE ||
                        colour_distance(sample[1], sample[3]) > AREA_LIGHT_COLOUR_DIFFERENCE ||
                        colour_distance(sample[3], sample[2]) > AREA_LIGHT_COLOUR_DIFFERENCE ||
                        colour_distance(sample[2], sample[0]) > AREA_LIGHT_COLOUR_DIFFERENCE;
    if (divisible && (level < call.light.adaptive_level || differ)) {
        const double mid_u = (r.u_low + r.u_high) / 2.0;
        const double mid_v = (r.v_low + r.v_high) / 2.0;
        const int u_below = static_cast<int>(std::floor(mid_u));
        const int v_below = static_cast<int>(std::floor(mid_v));
        const int u_above = static_cast<int>(std::ceil(mid_u));
        const int v_above = static_cast<int>(std::ceil(mid_v));
        const Grid_Rectangle quadrant[4] = {{r.u_low, r.v_low, u_below, v_below},
                                            {u_above, r.v_low, r.u_high, v_below},
                                            {r.u_low, v_above, u_below, r.v_high},
                                            {u_above, v_above, r.u_high, r.v_high}};
        for (int k = 0; k < 4; ++k) sample[k] = sample_rectangle(call, quadrant[k], level + 1);
    }
    Colour average;
    for (const Colour& s : sample) {
        Colour quarter;
        scale_colour(quarter, s, 0.25);
        add_colour(average, average, quarter);
    }
    return average;
}

}  // namespace

void block_area_light(std::size_t light_index, const Light_Source& light, const Vector& point,
                      const Shadow_Start& start, Colour& light_colour)
{
    const std::size_t cells = static_cast<std::size_t>(light.area_size1) * light.area_size2;
    for (std::size_t i = 0; i < cells; ++i) Shading.area_samples[i].red = -1.0;
    const Colour start_colour = light_colour;
    const Area_Light_Call call{light_index, light, point, start, start_colour};
    light_colour = sample_rectangle(call, {0, 0, light.area_size1 - 1, light.area_size2 - 1}, 0);
}

}  // namespace zorvex
