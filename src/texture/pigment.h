// The pigment: a solid colour or a pattern that gives the colour of a surface at a point.
#pragma once

#include <memory>
#include <optional>

#include "base/vectors.h"
#include "base/colour.h"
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
};

std::unique_ptr<Pigment> create_pigment();
// Null for null; otherwise every field copied, the transform duplicated, the picture and
// the colour map shared.
std::unique_ptr<Pigment> copy_pigment(const Pigment* pigment);

// Appends the transform to the pigment's; nothing for a null pigment.
void transform_pigment(Pigment* pigment, const Transform& t);

// Adds the pigment's colour at the point to colour (callers pass black); a pigment with
// no pattern, and the pattern kinds that replace the colour, set it instead.
void pigment_colour(Colour& colour, const Pigment& pigment, const Vector& point);
// Sets colour from the pigment's colour map at the value.
void colour_from_map(Colour& colour, const Pigment& pigment, double value);

// Run once per pigment of an object's texture after its statement. Until pattern
// evaluation exists this does nothing; it is where the missing-pigment check, the
// solid-colour clean-up and the default colour maps belong.
void post_process_pigment(Pigment* pigment);

}  // namespace zorvex
