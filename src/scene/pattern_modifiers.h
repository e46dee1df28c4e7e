// The modifiers that the pigment and normal statements share: turbulence and its
// factors, and the transformations of the pattern space.
#pragma once

#include "texture/pattern.h"

namespace zorvex {

// When the current token is lambda, omega, turbulence, rotate, scale, translate or
// transform, reads its value into the pattern and answers true; any other token is left
// current and the answer is false. A turbulence with any component not zero sets
// TURBULENCE_FLAG, which nothing clears.
bool read_pattern_modifier(Pattern& pattern);

}  // namespace zorvex
