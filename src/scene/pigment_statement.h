// The pigment statement: a solid colour or a colour pattern.
#pragma once

#include <memory>

#include "texture/pigment.h"

namespace zorvex {

// Reads pigment { ... } after its keyword into the pigment in the slot, which holds
// one: a pigment identifier given first replaces it by a copy of the declared one; then
// one pattern item (optional) and the modifiers.
void parse_pigment(std::unique_ptr<Pigment>& pigment);

// True for the tokens that begin a pattern item in the older form of a texture body:
// every pattern keyword but radial, and the tokens that begin a colour.
bool is_texture_pattern_token(int token_kind);
// When the current token begins a pattern item (a colour, a pattern keyword with its
// colours, vector or count), reads it into the pigment and answers true; any other
// token is left current and the answer is false.
bool read_pigment_pattern(Pigment& pigment);

// When the current token is a pigment modifier (colour_map, frequency, phase, lambda,
// omega, octaves, quick_colour, turbulence, agate_turb, rotate, scale, translate,
// transform), reads it into the pigment and answers true; any other token is left
// current and the answer is false. Octaves are limited to 1..10.
bool read_pigment_modifier(Pigment& pigment);

}  // namespace zorvex
