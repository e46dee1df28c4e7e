// Shadow tests: how much of a light's colour reaches a surface point past the objects
// in between, for point lights and for the sample grid of area lights.
#pragma once

#include <cstddef>

#include "base/colour.h"
#include "base/vectors.h"

namespace zorvex {

struct Intersection;
struct Istack;
struct Ray;
class Light_Source;
class Object;

// The surface light rays start from: the primitive shaded, when it is a solid seen from
// inside, with its normal turned out of that solid; a null solid otherwise (a surface
// with no inside, or a solid seen from outside, whose light rays never go into it).
struct Shadow_Start {
    const Object* solid = nullptr;
    Vector outward;
};

// The start of the light rays of the hit of the ray, given the primitive's own normal.
Shadow_Start shadow_start(const Intersection& hit, const Vector& normal, const Ray& ray);

// Reduces light_colour by every surface between the light ray's origin and the light at
// `distance`: each multiplies it by its transparency, until it is (nearly) black. The
// light's shadow cache (Shading.lights[light_index]) is tried first and replaced by the
// object that blocked the light when that object was the first thing met that changed
// the light. Hits within 0.001 of either end do not count, save those of the solid the
// ray starts from when it goes into that solid: such a ray must come out of it again,
// and by an edge or a rim (lit from inside) it does so within 0.001.
void block_point_light(std::size_t light_index, double distance, const Ray& light_ray,
                       const Shadow_Start& start, Colour& light_colour);

// Replaces light_colour (the light's colour as attenuated for its location) by the
// average of the shadow-filtered colours of the area light's grid samples, sampled
// adaptively: corners first, subdividing where the level is below adaptive_level or the
// corner colours differ; with jitter each sample moves by up to half a grid step.
void block_area_light(std::size_t light_index, const Light_Source& light, const Vector& point,
                      const Shadow_Start& start, Colour& light_colour);

// Filters the light by the surface of the hit; when the light is then black, empties the
// stack and answers true (blocked). Counts a blocking object.
bool filter_shadow_hit(const Intersection& hit, Colour& light_colour, Istack& stack);

// Multiplies light_colour by the transparency of the surface at the hit (only when
// QUALITY_SHADOWS is set): black where its layers let nothing through, otherwise tinted
// by them and weakened by the top finish's refraction when it has one.
void filter_light_colour(const Intersection& hit, Colour& light_colour);

}  // namespace zorvex
