// Pattern evaluation: the colour a post-processed pigment gives a point.
#pragma once

#include "base/colour.h"
#include "base/vectors.h"
#include "texture/pigment.h"

namespace zorvex {

// Adds the pigment's colour at the point to colour (callers pass black). A pigment with
// no pattern, an image map (outside its picture) and painted2 set it instead. The
// pigment has been post-processed. Only an image map's PNG alpha gives a transmit.
void pigment_colour(Surface_Colour& colour, const Pigment& pigment, const Vector& point);
// Sets colour from the pigment's colour map at value times the frequency plus the
// phase, taken modulo 1.00001 into 0..1.00001 (black for a pigment without a map).
void colour_from_map(Colour& colour, const Pigment& pigment, double value);

}  // namespace zorvex
