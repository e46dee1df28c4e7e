// Tracing one ray to the nearest object and the colour it sees there.
#pragma once

#include "base/colour.h"
#include "base/vectors.h"
#include "geometry/object_model.h"

namespace zorvex {

// Fills colour with the colour seen along the ray: black past the frame's trace level
// limit, the surface colour of the nearest hit, else the fog colour when there is fog,
// else the background. Counts one ray.
void trace_ray(const Ray& ray, Colour& colour);

// The nearest hit of the ray among the objects of a list held back to front (as
// Frame.Objects is): the list is walked from its last element down, and of several
// objects hit at the same depth the first one walked wins. Answers 1 with nearest
// filled, or 0 when no object is hit nearer than NO_HIT_DEPTH.
int find_nearest_hit(const Ray& ray, const Object_List& objects, Intersection& nearest);

}  // namespace zorvex
