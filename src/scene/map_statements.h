// The picture statements: the picture kind and file name that open image_map,
// bump_map, material_map and height_field, and the image_map and bump_map statements.
#pragma once

#include <memory>

#include "imagefile/picture.h"
#include "texture/normal_pattern.h"
#include "texture/pigment.h"

namespace zorvex {

// The picture kinds image maps, bump maps and material maps read (pot is refused there).
constexpr int MAP_FILE_KINDS = GIF_FILE | DUMP_FILE | IFF_FILE | TGA_FILE | PNG_FILE;

// What a picture kind and file name are read for. Maps accept the old orientation form
// before the picture kind; a height field does not, and has its picture read with the
// samples it needs.
enum class Map_File_Use { IMAGE_MAPPING, HEIGHT_FIELD };

// Reads a picture kind and file name, the next tokens: for image mapping first any
// number of old orientation items (a float sets map_type, a vector the gradient, each
// after the warning "Should use map_type keyword and/or eliminate orientation."); then a
// picture kind (gif, pot, dump, iff, tga, or the word png, which is no reserved word) and
// a string with the file name. A kind outside allowed_kinds (file_type bits) stops with
// "File type not supported here" before the file is read. Answers a new picture: planar,
// gradient (1, -1, 0), no interpolation, not once, use_colour 0, filled by the reader.
std::shared_ptr<Picture> parse_map_file(int allowed_kinds, Map_File_Use use);

// When the current token is once, interpolate n or map_type n, reads it into the picture
// and answers true; any other token is left current and the answer is false.
bool read_mapping_item(Picture& picture);

// Reads image_map { ... } after its keyword: the pigment becomes an image map of the
// picture, which uses its colours (use_colour 1); then once, use_color, use_index,
// interpolate, map_type, filter and the discontinued alpha, in any order.
void parse_image_map(Pigment& pigment);

// Reads bump_map { ... } after its keyword: the pattern becomes a bump map of the
// picture (use_colour 1); then bump_size, interpolate, map_type, once, use_color and
// use_index, in any order.
void parse_bump_map(Normal_Pattern& pattern);

}  // namespace zorvex
