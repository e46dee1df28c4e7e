// Declared textures that objects take unchanged (texture { Name } and nothing more):
// such objects share one post-processed copy of the declared list instead of holding a
// copy each. Any change to an object's copy before the object is finished clears its
// mark, and that object keeps its own copy (copy on write).
#pragma once

#include <cstdint>
#include <memory>

namespace zorvex {

class Object;
struct Texture;

// The number to mark an unchanged copy of the texture declared under the symbol with
// (Texture::unchanged_copy_of); the same number for every copy of that very list.
std::uint32_t unchanged_texture_number(int symbol);

// When the object's list is a marked copy, replaces it by the copy that every object
// with the same mark shares, made and post-processed for the first of them. A texture
// that refracts is told apart by identity (the containing stack of refraction), and a
// list whose post-processing reports something reports it for every object again: both
// stay each object's own copy. The object's copy, still equal to the declared list, is
// kept for take_unchanged_copy.
void share_unchanged_texture(Object& object);

// A copy of the declared list with the mark that an object gave up in
// share_unchanged_texture, or null: the next texture { Name } takes it instead of
// copying the list again, so a mesh of many such objects copies it once.
std::shared_ptr<Texture> take_unchanged_copy(std::uint32_t mark);

// Forgets every shared copy and the declared lists they were made from (start and end
// of a parse); the objects keep theirs.
void release_texture_shares();

}  // namespace zorvex
