#include "scene/height_field_statement.h"

#include <cstring>
#include <new>

#include "base/option_record.h"
#include "geometry/height_field.h"
#include "imagefile/picture_file_dispatch.h"
#include "scene/expressions.h"
#include "scene/object_statements.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/scene_language.h"
#include "scene/tokenizer.h"

namespace zorvex {

namespace {

// The picture kinds a height field takes.
constexpr int HEIGHT_FIELD_FILE_TYPES = GIF_FILE | POT_FILE | TGA_FILE | PNG_FILE;

// The picture kind at the current token. "png" is no reserved word: it is known by its
// text where a kind is expected.
int read_picture_kind()
{
    next_token();
    switch (Token.Kind) {
        case GIF_TOKEN:
            return GIF_FILE;
        case POT_TOKEN:
            return POT_FILE;
        case DUMP_TOKEN:
            return DUMP_FILE;
        case IFF_TOKEN:
            return IFF_FILE;
        case TGA_TOKEN:
            return TGA_FILE;
        default:
            if (Token.Kind != STRING_TOKEN && std::strcmp(Token.Text, "png") == 0) return PNG_FILE;
            expected("map file spec");
    }
}

// The kind and the file name, read into the picture by the reader of that kind; kinds a
// height field cannot use are refused once the file is read.
void read_height_field_picture(Picture& picture)
{
    picture.file_type = read_picture_kind();
    next_token();
    if (Token.Kind != STRING_TOKEN) expected_token(STRING_TOKEN);
    read_picture_file(picture, Token.Text, true);
    if (!(picture.file_type & HEIGHT_FIELD_FILE_TYPES)) scene_error("File type not supported here");
    picture.use_colour = 0;
    // A pot picture one pixel wide has no column of cells.
    if (height_field_grid_width(picture) < 1 || picture.pixel_height < 1)
        scene_error("Picture too small for height field");
}

std::unique_ptr<Height_Field> create_height_field()
{
    try {
        return std::make_unique<Height_Field>();
    } catch (const std::bad_alloc&) {
        out_of_memory("height field");
    }
}

}  // namespace

std::unique_ptr<Object> read_height_field()
{
    open_brace(HEIGHT_FIELD_TOKEN);
    if (std::unique_ptr<Object> reused = reuse_declared_object()) return reused;
    std::unique_ptr<Height_Field> field = create_height_field();
    Picture picture;
    read_height_field_picture(picture);
    place_height_field(*field, picture);
    read_object_modifiers(*field);
    build_height_field(*field, picture);
    return field;
}

void read_water_level(Height_Field& field)
{
    double level = read_float();
    if (Language.Version < 2.0) level /= 256.0;
    if (!(level >= 0.0 && level <= 1.0)) scene_error("Water level out of range");
    field.bounding_box->corner1.y = level * 65536.0;
}

}  // namespace zorvex
