// Tracing one ray to the nearest object and the colour it sees there.
#pragma once

#include "base/vectors.h"
#include "base/colour.h"

namespace zorvex {

// Fills colour with the colour seen along the ray: black past the trace level limit,
// the surface colour of the nearest hit, else the fog colour when there is fog, else
// the background. Counts one ray.
void trace_ray(const Ray& ray, Colour& colour);

}  // namespace zorvex
