#include "render/trace.h"

#include <cmath>

#include "base/statistics.h"
#include "geometry/object_model.h"
#include "render/render_loop.h"
#include "render/shading.h"
#include "render/frame.h"

namespace zorvex {

namespace {

// Depth of "no hit yet"; every real hit lies nearer.
constexpr double NO_HIT_DEPTH = 1e30;

}  // namespace

void trace_ray(const Ray& ray, Colour& colour)
{
    ++Statistics.Rays_Calculated;
    colour = Colour{};
    // Compared in double: the limit comes from the scene and may not fit an int.
    if (std::trunc(Render.Max_Trace_Level) < Render.Trace_Level) return;

    // The frame holds its object list back to front; walk it in list order, so that the
    // first of several objects at the same depth in the list wins.
    Intersection best;
    best.depth = NO_HIT_DEPTH;
    bool hit = false;
    Intersection candidate;
    for (auto object = Frame.Objects.rbegin(); object != Frame.Objects.rend(); ++object) {
        if (intersect_object(candidate, object->get(), ray) && candidate.depth < best.depth) {
            best = candidate;
            hit = true;
        }
    }

    if (hit)
        determine_surface_colour(best, colour, ray);
    else if (Frame.Fog_Distance > 0.0)
        colour = Frame.Fog_Colour;
    else
        colour = Frame.Backdrop_Colour;
}

}  // namespace zorvex
