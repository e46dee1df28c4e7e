// The table of declared identifiers: one entry per symbol number, holding the kind and
// the value a declare statement stored under that name.
#pragma once

#include <memory>
#include <variant>

#include "base/colour.h"
#include "base/vectors.h"
#include "geometry/object_model.h"
#include "render/camera.h"
#include "scene/scene_errors.h"
#include "scene/tokenizer.h"
#include "texture/colour_map.h"
#include "texture/textures.h"

namespace zorvex {

// Value kinds, in the order of the identifier tokens they make.
constexpr int COLOUR_VALUE = 0;
constexpr int VECTOR_VALUE = 1;
constexpr int FLOAT_VALUE = 2;
constexpr int PIGMENT_VALUE = 3;
constexpr int NORMAL_VALUE = 4;
constexpr int FINISH_VALUE = 5;
constexpr int TEXTURE_VALUE = 6;
constexpr int OBJECT_VALUE = 7;
constexpr int COLOUR_MAP_VALUE = 8;
constexpr int TRANSFORM_VALUE = 9;
constexpr int CAMERA_VALUE = 10;
constexpr int NO_VALUE = -1;  // an entry whose value is not yet stored

// Entry 0 is not used; 999 identifiers at most.
constexpr int MAX_DECLARED = 1000;

// A stored value; the alternative's index is its kind + 1 (index 0: nothing stored).
using Declared_Value =
    std::variant<std::monostate, Colour, Vector, double, std::unique_ptr<Pigment>,
                 std::unique_ptr<Normal_Pattern>, std::unique_ptr<Finish>, std::shared_ptr<Texture>,
                 std::unique_ptr<Object>, std::shared_ptr<const Colour_Map>, std::unique_ptr<Transform>,
                 std::unique_ptr<Camera>>;

// Number of entries in use (the highest declared symbol number).
int declared_count();
// The kind stored under a symbol number, NO_VALUE when none is stored yet.
int declared_kind(int symbol);
// The identifier token of a value kind ("float identifier" ...).
int declared_kind_token(int kind);

// Stores a complete value under the symbol (1 ... MAX_DECLARED - 1); the old value, if
// any, is destroyed only now. From here on the tokenizer reads the name as an
// identifier of the value's kind.
void store_declared_value(int symbol, Declared_Value value);

// Lookups by symbol number (Token.Symbol). Each answers null when the symbol holds a
// value of another kind. The values stay owned by the table for the whole parse: copy
// them (copy_object, copy_transform ...) before putting them into the frame.
const Colour* declared_colour(int symbol);
const Vector* declared_vector(int symbol);
const double* declared_float(int symbol);
const Pigment* declared_pigment(int symbol);
const Normal_Pattern* declared_normal(int symbol);
const Finish* declared_finish(int symbol);
const Texture* declared_texture(int symbol);
const Object* declared_object(int symbol);
const Transform* declared_transform(int symbol);
const Camera* declared_camera(int symbol);
// The declared texture list itself, shared with the caller; null for another kind.
std::shared_ptr<const Texture> declared_texture_list(int symbol);
// The declared map itself, shared with the caller; null for another kind.
std::shared_ptr<const Colour_Map> declared_colour_map(int symbol);

// The value of the identifier that is the current token, found with one of the lookups
// above; when the token names no such value, the parse stops with expected_token(kind).
template <typename T>
const T& current_declared_value(const T* (*lookup)(int), int kind)
{
    const T* value = lookup(Token.Symbol);
    if (value == nullptr) {
        expected_token(kind);
    }
    return *value;
}

// When the current token is an identifier of the given kind, the slot gets a copy of its
// declared value (made with copy) and the answer is true; otherwise nothing changes.
template <typename T>
bool copy_declared_into(std::unique_ptr<T>& slot, int kind, const T* (*lookup)(int),
                        std::unique_ptr<T> (*copy)(const T*))
{
    if (Token.Kind != kind) {
        return false;
    }
    slot = copy(&current_declared_value(lookup, kind));
    return true;
}

// Frees every stored value and empties the table (start and end of a parse).
void release_declared_values();

}  // namespace zorvex
