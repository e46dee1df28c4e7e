// The colour seen along a ray at its nearest hit.
#pragma once

#include "geometry/object_model.h"
#include "base/colour.h"

namespace zorvex {

// Fills colour with what the ray sees at the hit.
void determine_surface_colour(const Intersection& hit, Colour& colour, const Ray& ray);

}  // namespace zorvex
