// Textures: layered surface descriptions, and the two composite kinds that choose
// between whole textures by position (tiles and material maps).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/vectors.h"
#include "imagefile/picture.h"
#include "texture/finish.h"
#include "texture/normal_pattern.h"
#include "texture/pigment.h"

namespace zorvex {

// texture_type values
constexpr int PLAIN_TEXTURE = 0;
constexpr int TILES_TEXTURE = 1;
constexpr int MATERIAL_TEXTURE = 2;

// One layer of a texture list. A list is its top layer, linked downwards by next_layer.
//
// Ownership: a layer owns its pigment, normal pattern, finish and transform outright
// (unique_ptr). Lists are held by std::shared_ptr<Texture> because a list can truly have
// several holders once parsing ends: the children of a compound object without a texture
// of their own use the parent's very list, and a texture modifier puts new layers on top
// of an object's old list without copying it. Every other use (a declared texture, the
// default texture, a texture statement) starts from copy_texture, which always yields an
// independent list; objects that end with the default texture or with a declared texture
// taken unchanged may then share one post-processed copy of it (scene/finish_object.cpp,
// scene/texture_shares.h). Shared lists are only read; transforms are applied while a
// statement is being read, before any list is shared.
//
// The layer chain is released iteratively by ~Texture (a scene may stack many layers),
// and a material map keeps its textures in a vector, so destroying a texture never needs
// one stack frame per layer or per material.
struct Texture {
    explicit Texture(int type) : texture_type(type) {}
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int texture_type;
    // Non-zero on the top layer of a list that the parser made as an unchanged copy of a
    // declared texture: its number in the parser's table of such textures, by which
    // objects may share one copy. Every change to the list made through the functions
    // below (and the parser's own) sets it back to 0; copies do not carry it.
    std::uint32_t unchanged_copy_of = 0;
    std::shared_ptr<Texture> next_layer;  // null for the bottom layer

    // Plain texture
    std::unique_ptr<Pigment> pigment;
    std::unique_ptr<Normal_Pattern> normal_pattern;  // null for none
    std::unique_ptr<Finish> finish;

    // Tiles and material map: the layer's own placement; null for none
    std::unique_ptr<Transform> transform;

    // Tiles: the two texture lists of the checkerboard
    std::shared_ptr<Texture> tile1;
    std::shared_ptr<Texture> tile2;

    // Material map: the texture lists in the order written (entry i is selected by
    // palette index i), and the picture whose pixels select them (shared with copies).
    std::vector<std::shared_ptr<Texture>> materials;
    std::shared_ptr<Picture> picture;
    int material_count() const { return static_cast<int>(materials.size()); }
};

// New textures of each kind, with every pointer null and no materials.
std::shared_ptr<Texture> create_plain_texture();
std::shared_ptr<Texture> create_tiles_texture();
std::shared_ptr<Texture> create_material_texture();

// Deep copy of the whole layer list (null for null): plain layers copy their pigment
// (sharing its colour map and picture), normal pattern and finish; tiles copy both lists
// and the transform; material maps copy every material and the transform and share the
// picture.
std::shared_ptr<Texture> copy_texture(const Texture* texture);

// Puts the list `layers` on top of `texture`: the bottom layer of `layers` is linked to
// the old list (which changes `layers`, unless the old list is empty) and `layers`
// becomes the list. `layers` must be a list no one else holds
// (a fresh copy or statement result); a null `layers` changes nothing.
void put_texture_on_top(std::shared_ptr<Texture>& texture, std::shared_ptr<Texture> layers);

// Each builds the transform of the vector and applies transform_texture.
void translate_texture(Texture* texture, const Vector& offset);
void rotate_texture(Texture* texture, const Vector& angles);
void scale_texture(Texture* texture, const Vector& factors);
// For every layer: a plain layer appends t to its pigment's and normal pattern's
// transforms; tiles and material maps append t to their own transform and pass it on
// to every texture they hold. Nothing for null.
void transform_texture(Texture* texture, const Transform& t);

// Run on an object's texture list after its statement: every pigment and normal pattern
// of every layer, tile list and material is post-processed, in that order, until one
// reports an error. The report says what the caller has to tell the user.
Post_Process_Report post_process_texture(Texture* texture);

// The texture list of the checkerboard cell that holds the point: tile1 where the sum of
// the cell coordinates is odd, tile2 where it is even (the unit cube at the origin).
const Texture* select_tile(const Vector& point, const Texture& tiles);
// The material the map's picture selects at the point, taken into the map's own space:
// by the palette index there (or red x 255 for a true-colour picture), the first
// material where the picture gives the point no position.
const Texture* select_material(const Vector& point, const Texture& material);
// The material for a palette index (or red x 255): an index above the count is taken
// modulo the count, and walking stops at the last material, so the count itself
// selects the last one. Null for a map without materials (the parser never builds one).
const Texture* select_material_by_index(const Texture& material, int index);

}  // namespace zorvex
