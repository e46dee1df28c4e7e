// The texture statement: plain layers (with the older form in which pigment, normal
// and finish items stand directly in the texture body), tiles and material maps; and the pigment,
// normal and finish modifiers of objects, which change an object's top layer.
#pragma once

#include <memory>

#include "texture/textures.h"

namespace zorvex {

// Reads texture { ... } after its keyword and answers the new texture list: a copy of
// a texture identifier given first, a tiles texture, a material map, or else a copy of the default
// texture with the items that follow.
std::shared_ptr<Texture> parse_texture();

// When the current token is pigment, normal or finish, reads that statement into the
// plain layer's pigment, normal pattern or finish and answers true; any other token is
// left current and the answer is false.
bool read_layer_part(Texture& layer);

// The current token is pigment, normal or finish: makes the list's top layer a plain one
// (a copy of the default texture is put on top of an empty list or of a tiles or
// material-map layer) and reads that statement into it.
void read_layer_statement(std::shared_ptr<Texture>& texture);

}  // namespace zorvex
