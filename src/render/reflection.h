// Light that reaches a surface point along a secondary ray: from the mirror direction
// (reflection) and from behind the surface (straight transmission or refraction).
#pragma once

#include "base/colour.h"
#include "base/vectors.h"

namespace zorvex {

struct Texture;

// The mirror image of the direction about the surface with this normal (either side).
Vector mirror_direction(const Vector& direction, const Vector& normal);

// Adds amount x the colour seen in the mirror direction to colour; nothing (and no
// count) for amount 0. The reflected ray starts 0.002 along its direction from the point
// and keeps the incoming ray's containing stack.
void reflect_ray(double amount, const Vector& point, const Ray& ray, const Vector& normal, Colour& colour);

// Adds the light that comes through the surface of the resolved top texture at the
// point to colour. Without a normal the ray goes straight on with its containing stack
// unchanged; with one it is refracted by the ratio of the indices of refraction the
// containing stack gives (entering pushes the texture, leaving pops it), and total
// internal reflection hands the light to reflect_ray with amount 1 - reflection. Both
// rays start exactly at the point.
void transmit_ray(const Texture& texture, const Vector& point, const Ray& ray, const Vector* normal,
                  Colour& colour);

}  // namespace zorvex
