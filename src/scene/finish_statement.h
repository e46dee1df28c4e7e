// The finish statement: how light reacts with a surface.
#pragma once

#include <memory>

#include "texture/finish.h"

namespace zorvex {

// Reads finish { ... } after its keyword into the finish in the slot; a finish
// identifier given first replaces it by a copy of the declared one.
void parse_finish(std::unique_ptr<Finish>& finish);

// True for the finish keywords: ambient, brilliance, crand, diffuse, ior, metallic,
// phong, phong_size, reflection, refraction, roughness, specular.
bool is_finish_token(int token_kind);
// When the current token is a finish keyword, reads its value into the finish and
// answers true; any other token is left current and the answer is false.
bool read_finish_item(Finish& finish);

}  // namespace zorvex
