#include "scene/map_statements.h"

#include <cstdint>
#include <string>

#include "base/option_record.h"
#include "imagefile/picture_file_dispatch.h"
#include "scene/expressions.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/scene_language.h"
#include "scene/token_numbers.h"
#include "scene/tokenizer.h"
#include "scene/word_hash.h"
#include "texture/image_mapping.h"

namespace zorvex {

namespace {

// Versions from which the old orientation form and alpha are reported.
constexpr double ORIENTATION_WARNING_VERSION = 1.5;
constexpr double ALPHA_WARNING_VERSION = 1.55;

// The largest value a palette entry's 16-bit filter holds.
constexpr double MAX_FILTER_VALUE = 65535.0;

// The picture kinds that are reserved words, and their file_type.
constexpr Token_Number PICTURE_KINDS[] = {
    {GIF_TOKEN, GIF_FILE}, {POT_TOKEN, POT_FILE}, {DUMP_TOKEN, DUMP_FILE},
    {IFF_TOKEN, IFF_FILE}, {TGA_TOKEN, TGA_FILE},
};

// png is no reserved word, so that it stays free as a name: where a picture kind is
// expected, a word (an identifier, declared or not) that reads png is the kind, by the
// case rule of reserved words.
bool is_png_word()
{
    return Token.Symbol > 0 &&
           words_match(Token.Text, "png", Language.Case_Sensitivity != CASE_SENSITIVE_YES);
}

// The file_type of the current token as a picture kind; 0 for any other token.
int picture_kind()
{
    return is_png_word() ? PNG_FILE : token_number(PICTURE_KINDS, Token.Kind, 0);
}

// The tokens that begin a float or vector expression. A float identifier named png is
// taken for the picture kind instead.
bool begins_orientation()
{
    switch (Token.Kind) {
        case VECTOR_ID_TOKEN:
        case LEFT_ANGLE_TOKEN:
        case X_TOKEN:
        case Y_TOKEN:
        case Z_TOKEN:
            return true;
        default:
            return begins_float_expression(Token.Kind) && !is_png_word();
    }
}

// The old orientation form: each float sets the map type (truncated), each vector the
// gradient. Leaves the token after it current.
void read_orientation(Picture& picture)
{
    for (next_token(); begins_orientation(); next_token()) {
        scene_warning(ORIENTATION_WARNING_VERSION,
                      "Should use map_type keyword and/or eliminate orientation.");
        push_back_token();
        Vector value;
        if (read_float_or_vector(value)) {
            picture.gradient = value;
        } else {
            picture.map_type = truncate_to_int(value.x);
        }
    }
}

// (int)(value x 255) for a palette entry's filter, limited to the field's range before
// the conversion, so that a negative or huge value (or none) never wraps.
std::uint16_t filter_value(double value)
{
    const double scaled = value * 255.0;
    if (!(scaled > 0.0)) {
        return 0;
    }
    if (scaled >= MAX_FILTER_VALUE) {
        return static_cast<std::uint16_t>(MAX_FILTER_VALUE);
    }
    return static_cast<std::uint16_t>(static_cast<int>(scaled));
}

// filter all value, or filter index, value: the filter of every palette entry or of one.
void read_filter_item(Picture& picture)
{
    next_token();
    if (Token.Kind == ALL_TOKEN) {
        const std::uint16_t filter = filter_value(read_float());
        for (Picture_Colour& entry : picture.palette) {
            entry.filter = filter;
        }
        return;
    }
    push_back_token();
    const int index = truncate_to_int(read_float() + 0.01);
    if (!has_palette(picture)) {
        scene_error("Can't apply FILTER to a non colour-mapped image\n");
    }
    if (index < 0 || index >= picture.colour_count) {
        scene_error("FILTER colour register value out of range.\n");
    }
    skip_comma();
    picture.palette[static_cast<std::size_t>(index)].filter = filter_value(read_float());
}

// use_color or use_index: whether a bump map or image map reads colours or indices.
bool read_colour_choice(Picture& picture)
{
    switch (Token.Kind) {
        case USE_COLOUR_TOKEN:
            picture.use_colour = 1;
            return true;
        case USE_INDEX_TOKEN:
            picture.use_colour = 0;
            return true;
        default:
            return false;
    }
}

bool read_image_map_item(Picture& picture)
{
    switch (Token.Kind) {
        case ALPHA_TOKEN:
            scene_warning(ALPHA_WARNING_VERSION, "Keyword ALPHA discontinued.  Use FILTER instead.");
            read_filter_item(picture);
            return true;
        case FILTER_TOKEN:
            read_filter_item(picture);
            return true;
        default:
            return read_colour_choice(picture) || read_mapping_item(picture);
    }
}

bool read_bump_map_item(Normal_Pattern& pattern, Picture& picture)
{
    if (Token.Kind == BUMP_SIZE_TOKEN) {
        pattern.amount = read_float();
        return true;
    }
    return read_colour_choice(picture) || read_mapping_item(picture);
}

// The picture kind and file name after the statement's "{", for a picture that uses its colours.
std::shared_ptr<Picture> read_colour_picture()
{
    std::shared_ptr<Picture> picture = parse_map_file(MAP_FILE_KINDS, Map_File_Use::IMAGE_MAPPING);
    picture->use_colour = 1;
    return picture;
}

}  // namespace

std::shared_ptr<Picture> parse_map_file(int allowed_kinds, Map_File_Use use)
{
    std::shared_ptr<Picture> picture = create_picture();
    if (use == Map_File_Use::IMAGE_MAPPING) {
        read_orientation(*picture);
    } else {
        next_token();
    }
    picture->file_type = picture_kind();
    if (picture->file_type == 0) {
        expected("map file spec");
    }
    read_required_token(STRING_TOKEN);
    if ((picture->file_type & allowed_kinds) == 0) {
        scene_error("File type not supported here");
    }
    read_picture_file(*picture, Token.Text, use == Map_File_Use::HEIGHT_FIELD);
    return picture;
}

bool read_mapping_item(Picture& picture)
{
    switch (Token.Kind) {
        case ONCE_TOKEN:
            picture.once = 1;
            return true;
        case INTERPOLATE_TOKEN:
            picture.interpolation = read_integer();
            return true;
        case MAP_TYPE_TOKEN:
            picture.map_type = read_integer();
            return true;
        default:
            return false;
    }
}

void parse_image_map(Pigment& pigment)
{
    open_brace(IMAGE_MAP_TOKEN);
    std::shared_ptr<Picture> picture = read_colour_picture();
    for (next_token(); read_image_map_item(*picture); next_token()) {
    }
    push_back_token();
    close_brace();
    pigment.pattern_type = IMAGE_MAP_PATTERN;
    pigment.picture = std::move(picture);
}

void parse_bump_map(Normal_Pattern& pattern)
{
    open_brace(BUMP_MAP_TOKEN);
    std::shared_ptr<Picture> picture = read_colour_picture();
    for (next_token(); read_bump_map_item(pattern, *picture); next_token()) {
    }
    push_back_token();
    close_brace();
    pattern.pattern_type = BUMP_MAP_NORMAL;
    pattern.picture = std::move(picture);
}

}  // namespace zorvex
