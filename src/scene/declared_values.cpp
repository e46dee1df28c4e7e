/*
 * Keeps the values of declared names in one fixed array of variants, indexed by symbol number. The
 * alternative a variant holds is the value's kind, so no separate tag can disagree with it.
 * Lookups check the number's range first and the kind second, and answer null if either fails.
 * Storing a value also tells the symbol table which identifier token the name now stands for.
 */
#include "scene/declared_values.h"

#include <array>
#include <utility>

#include "scene/reserved_words.h"
#include "scene/symbol_table.h"

namespace zorvex {

namespace {

struct Declared_Table_Record {
    // Indexed by symbol number; entry 0 is not used.
    std::array<Declared_Value, MAX_DECLARED> Entries;
    // The highest number stored, not a tally: storing only symbol 5 makes it 5.
    int Declared_Count = 0;
};

Declared_Table_Record Declared;

// The identifier token of each value kind, in kind order.
constexpr int KIND_TOKENS[] = {
    COLOUR_ID_TOKEN,     VECTOR_ID_TOKEN,    FLOAT_ID_TOKEN,   PIGMENT_ID_TOKEN,
    NORMAL_ID_TOKEN,     FINISH_ID_TOKEN,    TEXTURE_ID_TOKEN, OBJECT_ID_TOKEN,
    COLOUR_MAP_ID_TOKEN, TRANSFORM_ID_TOKEN, CAMERA_ID_TOKEN,
};
// Catches a kind added without its token, but not tokens listed in the wrong order.
static_assert(std::size(KIND_TOKENS) == CAMERA_VALUE + 1);

const Declared_Value* entry(int symbol)
{
    // Numbers 1 to 999 pass; 0 and 1000 answer null.
    if (symbol < 1 || symbol >= MAX_DECLARED) {
        return nullptr;
    }
    return &Declared.Entries[static_cast<std::size_t>(symbol)];
}

// The stored value of the given alternative, or null.
template <typename T>
const T* value_of(int symbol)
{
    const Declared_Value* found = entry(symbol);
    return found ? std::get_if<T>(found) : nullptr;
}

// The record a stored owning pointer of the given alternative points to, or null.
template <typename Pointer>
auto pointee_of(int symbol) -> decltype(std::declval<const Pointer&>().get())
{
    // Null both when the symbol holds another kind and when the stored pointer is itself empty.
    const Pointer* value = value_of<Pointer>(symbol);
    return value ? value->get() : nullptr;
}

}  // namespace

int declared_count()
{
    return Declared.Declared_Count;
}

int declared_kind(int symbol)
{
    const Declared_Value* found = entry(symbol);
    // A double is alternative 3, giving 2, FLOAT_VALUE; an empty entry is alternative 0, giving
    // -1, NO_VALUE.
    return found ? static_cast<int>(found->index()) - 1 : NO_VALUE;
}

int declared_kind_token(int kind)
{
    // The kind must be 0 to 10; NO_VALUE has no token here.
    return KIND_TOKENS[kind];
}

void store_declared_value(int symbol, Declared_Value value)
{
    // The index is not checked here, so the caller must pass a symbol within range.
    Declared.Entries[static_cast<std::size_t>(symbol)] = std::move(value);
    if (symbol > Declared.Declared_Count) {
        Declared.Declared_Count = symbol;
    }
    // The kind is read back from the entry, so this must follow the move above.
    set_symbol_kind(symbol, declared_kind_token(declared_kind(symbol)));
}

const Colour* declared_colour(int symbol)
{
    return value_of<Colour>(symbol);
}
const Vector* declared_vector(int symbol)
{
    return value_of<Vector>(symbol);
}
const double* declared_float(int symbol)
{
    return value_of<double>(symbol);
}

const Pigment* declared_pigment(int symbol)
{
    return pointee_of<std::unique_ptr<Pigment>>(symbol);
}

const Normal_Pattern* declared_normal(int symbol)
{
    return pointee_of<std::unique_ptr<Normal_Pattern>>(symbol);
}

const Finish* declared_finish(int symbol)
{
    return pointee_of<std::unique_ptr<Finish>>(symbol);
}

const Texture* declared_texture(int symbol)
{
    return pointee_of<std::shared_ptr<Texture>>(symbol);
}

const Object* declared_object(int symbol)
{
    return pointee_of<std::unique_ptr<Object>>(symbol);
}

const Transform* declared_transform(int symbol)
{
    return pointee_of<std::unique_ptr<Transform>>(symbol);
}

const Camera* declared_camera(int symbol)
{
    return pointee_of<std::unique_ptr<Camera>>(symbol);
}

std::shared_ptr<const Texture> declared_texture_list(int symbol)
{
    const auto* value = value_of<std::shared_ptr<Texture>>(symbol);
    // Copying the shared pointer keeps the texture alive for the caller even after the entry is
    // replaced or released.
    return value ? *value : nullptr;
}

std::shared_ptr<const Colour_Map> declared_colour_map(int symbol)
{
    const auto* value = value_of<std::shared_ptr<const Colour_Map>>(symbol);
    return value ? *value : nullptr;
}

void release_declared_values()
{
    for (Declared_Value& value : Declared.Entries) {
        // Assigning the empty alternative destroys the held value; the array itself keeps its
        // size.
        value = std::monostate{};
    }
    Declared.Declared_Count = 0;
}

}  // namespace zorvex
