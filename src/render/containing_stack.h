// The stack of refracting textures a ray is inside, with their indices of refraction.
// It lives in the Ray record (containing_index, containing_textures, containing_iors)
// and is passed from ray to ray by copying.
#pragma once

#include "base/vectors.h"

namespace zorvex {

struct Texture;

// Empties the ray's containing stack.
void init_containing_stack(Ray& ray);
// Copies the index and all entries of the source's stack into the destination's. A
// source index of MAX_CONTAINING or more prints "ERROR - Containing Index too high\n"
// and ends the run with status 1.
void copy_containing_stack(Ray& destination, const Ray& source);
// Enters a refracting texture: the texture and its finish's ior go on top. An eleventh
// entry prints "Too many nested refracting objects\n" and ends the run with status 1.
void push_containing(Ray& ray, const Texture& texture);
// Leaves the texture on top. Popping an empty stack prints "Too many exits from
// refractions\n" and ends the run with status 1.
void pop_containing(Ray& ray);

}  // namespace zorvex
