#include "render/trace.h"

#include <cmath>

#include "control/statistics.h"
#include "geometry/object_model.h"
#include "render/render_loop.h"
#include "render/shading.h"
#include "scene/frame.h"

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

    // The first of several objects at the same depth wins.
    Intersection best;
    best.depth = NO_HIT_DEPTH;
    bool hit = false;
    Intersection candidate;
    for (const auto& object : Frame.Objects) {
        if (intersect_object(candidate, object.get(), ray) && candidate.depth < best.depth) {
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
