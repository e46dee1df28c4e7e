// Reading a picture file of any kind: the one entry point that picks the reader by the
// picture's file type.
#pragma once

#include <string>

#include "imagefile/picture.h"

namespace zorvex {

// Fills the picture from the file by its file_type: GIF_FILE and POT_FILE through the
// GIF reader, IFF_FILE, TGA_FILE, DUMP_FILE and PNG_FILE through theirs. The file is
// found through the library paths. A height field asks for 16-bit grey samples
// (for_height_field; only PNG files have them). A file that cannot be read ends the run
// with the reader's message and status 1; a picture that is read has 1 to 32768
// pixels on a side, at most 2^26 in all, and every palette index reads an entry of its
// palette.
void read_picture_file(Picture& picture, const std::string& file_name, bool for_height_field = false);

}  // namespace zorvex
