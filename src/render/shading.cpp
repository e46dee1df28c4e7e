#include "render/shading.h"

namespace zorvex {

// Lighting (textures, lights, shadows, reflection, refraction) replaces this black.
void determine_surface_colour(const Intersection&, Colour& colour, const Ray&) { colour = Colour{}; }

}  // namespace zorvex
