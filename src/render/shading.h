// The colour seen along a ray at its nearest hit: texture layers, ambient light, the
// diffuse, phong and specular light of every light source past the shadows, reflected
// and transmitted light, and fog.
#pragma once

#include "base/colour.h"
#include "geometry/object_model.h"

namespace zorvex {

// Adds what the ray sees at the hit to colour (which the trace has cleared). How much is
// done follows the settings' quality_flags; init_shading_state must have run.
void determine_surface_colour(const Intersection& hit, Colour& colour, const Ray& ray);

}  // namespace zorvex
