// The normal statement: a perturbation of the surface normal.
#pragma once

#include <memory>

#include "texture/normal_pattern.h"

namespace zorvex {

// Reads normal { ... } after its keyword into the pattern in the slot: a normal
// identifier given first replaces it by a copy of the declared one, and an empty slot
// first gets a pattern (ensure_normal_pattern). Outside a default statement a pattern
// left without a type stops the parse with "normal body expected".
void parse_normal(std::unique_ptr<Normal_Pattern>& pattern);

// Gives an empty slot a copy of the default texture's normal pattern, or a new pattern
// when the default texture has none.
void ensure_normal_pattern(std::unique_ptr<Normal_Pattern>& pattern);

// True for the tokens that name a normal type: waves, ripples, wrinkles, bumps, dents,
// bumpy1, bumpy2, bumpy3 and bump_map.
bool is_normal_type_token(int token_kind);
// The current token names a normal type: sets the type and reads its amount, or for
// bump_map the body of the bump map.
void read_normal_type(Normal_Pattern& pattern);

// When the current token is a normal modifier (frequency, phase, lambda, omega, octaves,
// turbulence, rotate, scale, translate, transform), reads it into the pattern and
// answers true; any other token is left current and the answer is false. Frequency and
// phase warn first unless the type is waves or ripples; octaves are not limited.
bool read_normal_modifier(Normal_Pattern& pattern);

}  // namespace zorvex
