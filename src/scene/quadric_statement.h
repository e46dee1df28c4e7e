// The quadric statement of the scene language.
#pragma once

#include <memory>

#include "geometry/object_model.h"

namespace zorvex {

// quadric { <A, B, C>, <D, E, F>, <G, H, I>, J modifiers }, the keyword just read: the
// surface A x^2 + B y^2 + C z^2 + D xy + E xz + F yz + G x + H y + I z + J = 0.
std::unique_ptr<Object> read_quadric();

}  // namespace zorvex
