#include "scene/texture_statement.h"

#include "base/option_record.h"
#include "scene/declared_values.h"
#include "scene/expressions.h"
#include "scene/finish_statement.h"
#include "scene/map_statements.h"
#include "scene/normal_statement.h"
#include "scene/parser.h"
#include "scene/pigment_statement.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/scene_language.h"
#include "scene/texture_shares.h"
#include "scene/tokenizer.h"
#include "scene/transform_statement.h"

namespace zorvex {

namespace {

// From this version on a bare float in a texture body is reported, and a texture body
// outside a default statement must give its layer a pigment type.
constexpr double TEXTURE_CHECKS_VERSION = 1.5;

std::shared_ptr<Texture> copy_default_texture()
{
    return copy_texture(Parser.Default_Texture.get());
}

std::shared_ptr<Texture> copy_declared_texture()
{
    return copy_texture(&current_declared_value(declared_texture, TEXTURE_ID_TOKEN));
}

// When the current token is rotate, scale, translate or transform, applies it to the
// whole texture list and answers true.
bool read_texture_transformation(Texture& texture)
{
    if (!is_transformation_token(Token.Kind)) {
        return false;
    }
    Transform step;
    read_transformation(step);
    transform_texture(&texture, step);
    return true;
}

// Finish, pigment and normal identifiers at the start of a plain body replace the
// layer's parts by copies of the declared ones. Leaves the next token current.
void read_leading_identifiers(Texture& layer)
{
    while (copy_declared_into(layer.finish, FINISH_ID_TOKEN, declared_finish, copy_finish) ||
           copy_declared_into(layer.pigment, PIGMENT_ID_TOKEN, declared_pigment, copy_pigment) ||
           copy_declared_into(layer.normal_pattern, NORMAL_ID_TOKEN, declared_normal, copy_normal_pattern)) {
        next_token();
    }
}

bool is_old_pigment_token(int token_kind)
{
    return is_texture_pattern_token(token_kind) || token_kind == COLOUR_MAP_TOKEN ||
           token_kind == QUICK_COLOUR_TOKEN;
}

bool is_old_normal_token(int token_kind)
{
    return is_normal_type_token(token_kind) || token_kind == FREQUENCY_TOKEN || token_kind == PHASE_TOKEN;
}

// Turbulence and its factors go to the pigment without a warning.
bool is_pigment_turbulence_token(int token_kind)
{
    return token_kind == LAMBDA_TOKEN || token_kind == OMEGA_TOKEN || token_kind == OCTAVES_TOKEN ||
           token_kind == TURBULENCE_TOKEN;
}

// The older form: a pigment, normal or finish item straight in the texture body, read
// as in its own statement after a warning that it belongs there.
bool read_old_syntax_item(Texture& layer)
{
    const int kind = Token.Kind;
    if (is_old_pigment_token(kind)) {
        misplaced_warning(kind, PIGMENT_TOKEN);
        return read_pigment_pattern(*layer.pigment) || read_pigment_modifier(*layer.pigment);
    }
    if (is_old_normal_token(kind)) {
        ensure_normal_pattern(layer.normal_pattern);
        misplaced_warning(kind, NORMAL_TOKEN);
        if (is_normal_type_token(kind)) {
            read_normal_type(*layer.normal_pattern);
            return true;
        }
        return read_normal_modifier(*layer.normal_pattern);
    }
    if (is_finish_token(kind)) {
        misplaced_warning(kind, FINISH_TOKEN);
        return read_finish_item(*layer.finish);
    }
    if (is_pigment_turbulence_token(kind)) {
        return read_pigment_modifier(*layer.pigment);
    }
    if (begins_float_expression(kind)) {
        push_back_token();
        layer.finish->crand = read_float();
        scene_warning(TEXTURE_CHECKS_VERSION, "Should use crand keyword in finish statement.");
        return true;
    }
    return false;
}

// One item of a plain texture body, by the current token; false for a token that is
// none. A texture identifier replaces the whole list built so far.
bool read_plain_texture_item(std::shared_ptr<Texture>& texture)
{
    if (Token.Kind == TEXTURE_ID_TOKEN) {
        scene_warning(0.0, "Texture identifier overwriting previous values.");
        texture = copy_declared_texture();
        return true;
    }
    return read_layer_part(*texture) || read_texture_transformation(*texture) ||
           read_old_syntax_item(*texture);
}

// The items of a plain texture body, up to the first token that is none (left current,
// pushed back). Once a texture identifier has put a tiles or material-map texture in
// place, the items of a plain layer end.
void read_plain_texture_items(std::shared_ptr<Texture>& texture)
{
    next_token();
    read_leading_identifiers(*texture);
    while (texture->texture_type == PLAIN_TEXTURE && read_plain_texture_item(texture)) {
        next_token();
    }
    push_back_token();
    if (texture->texture_type == PLAIN_TEXTURE && Parser.Not_In_Default &&
        Language.Version >= TEXTURE_CHECKS_VERSION && texture->pigment->pattern_type == NO_PATTERN) {
        expected_token(PIGMENT_ID_TOKEN);
    }
}

// texture { ... } bodies until another token, each put on top of the list. A tile needs
// at least one texture.
void read_tile_textures(std::shared_ptr<Texture>& list)
{
    for (next_token(); Token.Kind == TEXTURE_TOKEN; next_token()) {
        put_texture_on_top(list, parse_texture());
    }
    if (list == nullptr) {
        expected_token(TEXTURE_TOKEN);
    }
    push_back_token();
}

// tiles { texture bodies tile2 texture bodies }
std::shared_ptr<Texture> read_tiles()
{
    open_brace(TILES_TOKEN);
    std::shared_ptr<Texture> tiles = create_tiles_texture();
    read_tile_textures(tiles->tile1);
    read_required_token(TILE2_TOKEN);
    read_tile_textures(tiles->tile2);
    close_brace();
    return tiles;
}

// material_map { picture kind and file, once, interpolate and map_type items, texture
// bodies }: the palette index (or red x 255) of the picture chooses one of the textures,
// kept in the order written.
std::shared_ptr<Texture> read_material_map()
{
    open_brace(MATERIAL_MAP_TOKEN);
    std::shared_ptr<Texture> material = create_material_texture();
    material->picture = parse_map_file(MAP_FILE_KINDS, Map_File_Use::IMAGE_MAPPING);
    material->picture->use_colour = 0;
    for (next_token(); read_mapping_item(*material->picture); next_token()) {
    }
    if (Token.Kind != TEXTURE_TOKEN) {
        expected_token(TEXTURE_TOKEN);
    }
    for (; Token.Kind == TEXTURE_TOKEN; next_token()) {
        material->materials.push_back(parse_texture());
    }
    push_back_token();
    close_brace();
    return material;
}

}  // namespace

bool read_layer_part(Texture& layer)
{
    switch (Token.Kind) {
        case PIGMENT_TOKEN:
            parse_pigment(layer.pigment);
            return true;
        case NORMAL_TOKEN:
            parse_normal(layer.normal_pattern);
            return true;
        case FINISH_TOKEN:
            parse_finish(layer.finish);
            return true;
        default:
            return false;
    }
}

std::shared_ptr<Texture> parse_texture()
{
    open_brace(TEXTURE_TOKEN);
    next_token();
    std::shared_ptr<Texture> texture;
    switch (Token.Kind) {
        case MATERIAL_MAP_TOKEN:
            texture = read_material_map();
            break;
        case TEXTURE_ID_TOKEN: {
            const int symbol = Token.Symbol;
            const Texture& declared = current_declared_value(declared_texture, TEXTURE_ID_TOKEN);
            // The identifier alone: the list stays the declared one until changed, and a
            // copy that an earlier object left unchanged serves again.
            next_token();
            if (Token.Kind == RIGHT_CURLY_TOKEN) {
                const std::uint32_t mark = unchanged_texture_number(symbol);
                texture = take_unchanged_copy(mark);
                if (texture == nullptr) texture = copy_texture(&declared);
                texture->unchanged_copy_of = mark;
            } else {
                texture = copy_texture(&declared);
            }
            push_back_token();
            break;
        }
        case TILES_TOKEN:
            texture = read_tiles();
            break;
        default:
            push_back_token();
            texture = copy_default_texture();
            break;
    }
    if (texture->texture_type == PLAIN_TEXTURE) {
        read_plain_texture_items(texture);
    }
    next_token();
    while (read_texture_transformation(*texture)) {
        next_token();
    }
    push_back_token();
    close_brace();
    return texture;
}

void read_layer_statement(std::shared_ptr<Texture>& texture)
{
    if (texture == nullptr || texture->texture_type != PLAIN_TEXTURE) {
        put_texture_on_top(texture, copy_default_texture());
    }
    texture->unchanged_copy_of = 0;
    read_layer_part(*texture);
}

}  // namespace zorvex
