#include "render/trace.h"

#include <cmath>

#include "base/constants.h"
#include "base/statistics.h"
#include "geometry/direct_hits.h"
#include "platform/trace_stop.h"
#include "render/frame.h"
#include "render/frame_list.h"
#include "render/frame_slabs.h"
#include "render/render_loop.h"
#include "render/shading.h"

namespace zorvex {

int find_nearest_hit(const Ray& ray, const Object_List& objects, Intersection& nearest)
{
    nearest.depth = NO_HIT_DEPTH;
    int hit = 0;
    Nearest_Search search(ray, nearest);
    for (auto object = objects.rbegin(); object != objects.rend(); ++object) {
        if (search.test(object->get()) && search.candidate_depth() < nearest.depth) {
            search.keep();
            hit = 1;
        }
    }
    search.finish();
    return hit;
}

namespace {

// The nearest hit of the ray in the frame: through the bounding hierarchy when rays use
// it, else along the object list.
int find_frame_hit(const Ray& ray, Intersection& nearest)
{
    if (!frame_uses_slabs())
        return frame_list_usable() ? frame_list_nearest_hit(ray, nearest)
                                   : find_nearest_hit(ray, Frame.Objects, nearest);
    nearest.depth = NO_HIT_DEPTH;
    const Object* top_object = nullptr;
    return intersect_bounding_slabs(Frame.Slabs, ray, nearest, top_object);
}

}  // namespace

void trace_ray(const Ray& ray, Colour& colour)
{
    ++Statistics.Rays_Calculated;
    colour = Colour{};
    // A stop abandons the ray tree: the work item it belongs to is thrown away.
    if (trace_stop_requested()) return;
    // Compared in double: the limit comes from the scene and may not fit an int.
    if (std::trunc(Render.Settings->max_trace_level) < Render.Trace_Level) return;

    Intersection nearest;
    if (find_frame_hit(ray, nearest))
        determine_surface_colour(nearest, colour, ray);
    else if (Frame.Fog_Distance > 0.0)
        colour = Frame.Fog_Colour;
    else
        colour = Frame.Backdrop_Colour;
}

}  // namespace zorvex
