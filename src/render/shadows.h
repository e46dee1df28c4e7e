// Shadow tests: how much of a light's colour reaches a surface point past the objects
// in between, for point lights and for the sample grid of area lights.
#pragma once

#include <cstddef>

#include "base/colour.h"
#include "base/vectors.h"

namespace zorvex {

struct Intersection;
struct Istack;
class Light_Source;

// Reduces light_colour by every surface between the light ray's origin and the light at
// `distance`: each multiplies it by its transparency, until it is (nearly) black. The
// light's shadow cache (Shading.lights[light_index]) is tried first and replaced by the
// object that blocked the light when that object was the first thing met that changed
// the light. Hits within 0.001 of either end do not count.
void block_point_light(std::size_t light_index, double distance, const Ray& light_ray, Colour& light_colour);

// Replaces light_colour (the light's colour as attenuated for its location) by the
// average of the shadow-filtered colours of the area light's grid samples, sampled
// adaptively: corners first, subdividing where the level is below adaptive_level or the
// corner colours differ; with jitter each sample moves by up to half a grid step.
void block_area_light(std::size_t light_index, const Light_Source& light, const Vector& point,
                      Colour& light_colour);

// Filters the light by the surface of the hit; when the light is then black, empties the
// stack and answers true (blocked). Counts a blocking object.
bool filter_shadow_hit(const Intersection& hit, Colour& light_colour, Istack& stack);

// Multiplies light_colour by the transparency of the surface at the hit (only when
// QUALITY_SHADOWS is set): black where its layers let nothing through, otherwise tinted
// by them and weakened by the top finish's refraction when it has one.
void filter_light_colour(const Intersection& hit, Colour& light_colour);

}  // namespace zorvex
