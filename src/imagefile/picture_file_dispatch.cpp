/*
 * Passes the picture to the one reader that its file_type, set beforehand, selects; GIF_FILE and
 * POT_FILE share a reader, and only the PNG reader is told about a height field.
 */
#include "imagefile/picture_file_dispatch.h"

#include "imagefile/dump_reader.h"
#include "imagefile/gif_reader.h"
#include "imagefile/iff_reader.h"
#include "imagefile/png_reader.h"
#include "imagefile/targa_reader.h"

namespace zorvex {

void read_picture_file(Picture& picture, const std::string& file_name, bool for_height_field)
{
    // There is no default: a file_type outside these cases, the initial 0 included, leaves the
    // picture unchanged.
    switch (picture.file_type) {
        case GIF_FILE:
        case POT_FILE:
            read_gif_picture(picture, file_name);
            break;
        case IFF_FILE:
            read_iff_picture(picture, file_name);
            break;
        case TGA_FILE:
            read_targa_picture(picture, file_name);
            break;
        case DUMP_FILE:
            read_dump_picture(picture, file_name);
            break;
        case PNG_FILE:
            read_png_picture(picture, file_name, for_height_field);
            break;
    }
}

}  // namespace zorvex
