// The stack of textures and indices of refraction a ray is inside.
#pragma once

#include "base/vectors.h"

namespace zorvex {

// Empties the ray's containing stack.
void init_containing_stack(Ray& ray);

}  // namespace zorvex
