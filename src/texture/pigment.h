// The pigment: a solid colour or a pattern that gives the colour of a surface at a point.
#pragma once

#include <memory>
#include <optional>

#include "base/colour.h"
#include "base/vectors.h"
#include "texture/colour_map.h"
#include "texture/pattern.h"

namespace zorvex {

// pattern_type values of a pigment
constexpr int NO_PATTERN = 0;
constexpr int COLOUR_PATTERN = 1;
constexpr int BOZO_PATTERN = 2;
constexpr int MARBLE_PATTERN = 3;
constexpr int WOOD_PATTERN = 4;
constexpr int CHECKER_PATTERN = 5;
constexpr int SPOTTED_PATTERN = 6;
constexpr int AGATE_PATTERN = 7;
constexpr int GRANITE_PATTERN = 8;
constexpr int GRADIENT_PATTERN = 9;
constexpr int IMAGE_MAP_PATTERN = 10;
constexpr int PAINTED1_PATTERN = 11;
constexpr int PAINTED2_PATTERN = 12;  // also painted3
constexpr int ONION_PATTERN = 14;
constexpr int LEOPARD_PATTERN = 15;
constexpr int MANDEL_PATTERN = 17;
constexpr int HEXAGON_PATTERN = 18;
constexpr int RADIAL_PATTERN = 19;

struct Pigment : Pattern {
    std::optional<Colour> colour;                  // the solid colour; empty for none
    Colour quick_colour{0.5, 0.5, 0.5, 0.0};       // used under QUALITY_QUICK_COLOUR
    std::shared_ptr<const Colour_Map> colour_map;  // shared; null for none
    Vector gradient;                               // gradient pattern: which axes count
    double agate_turb = 1.0;                       // agate turbulence scale
    int iterations = 0;                            // mandel iteration limit

    // Worked out from the fields above by post_process_pigment (on every call, so that a
    // copy changed after an earlier post-processing gets them anew) and read while
    // rendering. checker_period is the checker's n = (int)(colour count / frequency),
    // taken as 1 where that quotient is below 1, not finite or beyond the int range;
    // whole_phase is (int)phase for checker and hexagon, limited to the int range.
    int checker_period = 1;
    int whole_phase = 0;
};

std::unique_ptr<Pigment> create_pigment();
// Null for null; otherwise every field copied, the transform duplicated, the picture and
// the colour map shared.
std::unique_ptr<Pigment> copy_pigment(const Pigment* pigment);

// Appends the transform to the pigment's; nothing for a null pigment.
void transform_pigment(Pigment* pigment, const Transform& t);

// Adds the pigment's colour at the point to colour (callers pass black). A pigment with
// no pattern, an image map (outside its picture) and painted2 set it instead. The
// pigment has been post-processed. Only an image map's PNG alpha gives a transmit.
void pigment_colour(Surface_Colour& colour, const Pigment& pigment, const Vector& point);
// Sets colour from the pigment's colour map at value times the frequency plus the
// phase, taken modulo 1.00001 into 0..1.00001 (black for a pigment without a map).
void colour_from_map(Colour& colour, const Pigment& pigment, double value);

// Run once per pigment of an object's texture after its statement: a missing pigment is
// the report's error; a pigment without a pattern type becomes black (counted in the
// report); a solid colour loses its transform and turbulence; a pattern without a colour
// map gets its built-in one. The pigment is marked, and later calls only work out the
// values it keeps for rendering again.
Post_Process_Report post_process_pigment(Pigment* pigment);

}  // namespace zorvex
