/*
 * Turns the tokens of an object statement into an object and applies the modifiers behind it.
 * read_object looks the word up among the object kinds and hands over to that kind's reader; the
 * object statement calls read_object again for the object inside its braces. All readers share one
 * current token, so a token that does not fit is pushed back for whoever reads next. The loop over
 * the modifiers is followed by the closing brace, which ends the statement that open_brace began.
 */
#include "scene/object_statements.h"

#include "geometry/height_field.h"
#include "scene/bounds_and_clips.h"
#include "scene/declared_values.h"
#include "scene/expressions.h"
#include "scene/height_field_statement.h"
#include "scene/object_kinds.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/scene_language.h"
#include "scene/texture_statement.h"
#include "scene/tokenizer.h"
#include "scene/transform_statement.h"
#include "texture/textures.h"

namespace zorvex {

namespace {

// The current token is an object identifier: a copy of its object, which is the
// declared table's and must never go into the frame itself.
std::unique_ptr<Object> copy_declared_object()
{
    // Token must still be the identifier itself, so nothing may be read between recognising it and
    // this call.
    const Object* declared = declared_object(Token.Symbol);
    if (declared == nullptr) {
        expected_token(OBJECT_ID_TOKEN);
    }
    return copy_object(declared);
}

// object { object-statement modifiers }
std::unique_ptr<Object> read_object_statement()
{
    open_brace(OBJECT_TOKEN);
    std::unique_ptr<Object> object = read_object();
    if (object == nullptr) {
        expected("object");
    }
    // The inner statement has already taken its own closing brace, so these modifiers act on the
    // finished object, after its own; this call takes the outer brace.
    read_object_modifiers(*object);
    return object;
}

// The version 1.0 "colour" modifier: the quick colour of a plain first texture.
void read_quick_colour_modifier(Object& object)
{
    Colour colour;
    read_colour(colour);
    // The colour has been read by now, so even when it is ignored the next token is the next
    // modifier. The null test on the texture must come before its type is looked at.
    if (Language.Version < 1.5 && object.texture != nullptr &&
        object.texture->texture_type == PLAIN_TEXTURE && object.texture->pigment != nullptr) {
        object.texture->unchanged_copy_of = 0;
        object.texture->pigment->quick_colour = colour;
        return;
    }
    scene_warning(0.0, "Quick color belongs in texture.  Color ignored.");
}

}  // namespace

std::unique_ptr<Object> read_object()
{
    next_token();
    if (const Statement_Reader read = object_statement_reader(Token.Kind)) {
        return read();
    }
    switch (Token.Kind) {
        case OBJECT_TOKEN:
            return read_object_statement();
        case OBJECT_ID_TOKEN:
            return copy_declared_object();
        default:
            push_back_token();
            return nullptr;
    }
}

std::unique_ptr<Object> reuse_declared_object()
{
    next_token();
    if (Token.Kind != OBJECT_ID_TOKEN) {
        push_back_token();
        return nullptr;
    }
    misplaced_warning(OBJECT_ID_TOKEN, OBJECT_TOKEN);
    std::unique_ptr<Object> object = copy_declared_object();
    read_object_modifiers(*object);
    return object;
}

void read_object_modifiers(Object& object)
{
    for (;;) {
        next_token();
        switch (Token.Kind) {
            case TRANSLATE_TOKEN: {
                Vector offset;
                read_vector(offset);
                // Each transformation is applied at once, so their order in the text counts: a
                // point at the origin moved by <1, 0, 0> and then scaled by 2 ends at x = 2, in
                // the opposite order at x = 1.
                translate_object(&object, offset);
                continue;
            }
            case ROTATE_TOKEN: {
                Vector angles;
                read_vector(angles);
                rotate_object(&object, angles);
                continue;
            }
            case SCALE_TOKEN: {
                Vector factors;
                read_scale_vector(factors);
                scale_object(&object, factors);
                continue;
            }
            case TRANSFORM_TOKEN:
                transform_object(&object, read_transform_identifier());
                continue;
            case INVERSE_TOKEN:
                if (object.type_flags & PATCH_FLAG) {
                    scene_warning(0.0, "Cannot invert a patch object");
                }
                invert_object(&object);
                continue;
            case NO_SHADOW_TOKEN:
                object.no_shadow = 1;
                continue;
            case STURM_TOKEN:
                if (!(object.type_flags & STURM_OK_FLAG)) {
                    scene_error("Cannot use STRUM here");
                }
                object.set_sturm();
                continue;
            case SMOOTH_TOKEN:
                if (!(object.type_flags & SMOOTH_OK_FLAG)) {
                    scene_error("Cannot use SMOOTH here");
                }
                // The cast is unchecked and the flag test above is its one guard, so only a
                // Height_Field may carry SMOOTH_OK_FLAG; the same goes for WATER_LEVEL_OK_FLAG
                // below.
                static_cast<Height_Field&>(object).set_smooth();
                continue;
            case WATER_LEVEL_TOKEN:
                if (!(object.type_flags & WATER_LEVEL_OK_FLAG)) {
                    scene_error("Cannot use WATER_LEVEL here");
                }
                read_water_level(static_cast<Height_Field&>(object));
                continue;
            case TEXTURE_TOKEN:
                object.type_flags |= TEXTURED_FLAG;
                put_texture_on_top(object.texture, parse_texture());
                continue;
            case PIGMENT_TOKEN:
            case NORMAL_TOKEN:
            case FINISH_TOKEN:
                object.type_flags |= TEXTURED_FLAG;
                read_layer_statement(object.texture);
                continue;
            case COLOUR_TOKEN:
                read_quick_colour_modifier(object);
                continue;
            case BOUNDED_BY_TOKEN:
                read_bounded_by(object);
                continue;
            case CLIPPED_BY_TOKEN:
                read_clipped_by(object);
                continue;
            case LIGHT_SOURCE_TOKEN:
                scene_error("Light source must be defined using new syntax");
            default:
                push_back_token();
                break;
        }
        // A handled modifier uses continue to go round again; the default case breaks out of the
        // switch and gets here to leave the loop.
        break;
    }
    // The first bound is the tighter box the scene gives for the object.
    if (const Object_List* bounds = object.bounded_by(); bounds != nullptr && !bounds->empty()) {
        // Read after the loop, so the bound is in the state the last modifier left it. With
        // several bounds just the first sets the extent.
        const Object& bound = *bounds->front();
        object.extent_low = bound.extent_low;
        object.extent_size = bound.extent_size;
    }
    close_brace();
}

}  // namespace zorvex
