// The Targa picture reader: colour-mapped, true-colour and grey pictures, stored plain
// or run-length coded.
#pragma once

#include <cstdint>
#include <string>

#include "imagefile/picture.h"

namespace zorvex {

// Reads image types 1, 2 and 3 (uncompressed) and 9 and 10 (run-length coded), 8 to 32
// bits per pixel, with the first row at the top or at the bottom. A file with a colour
// map gives a palette picture, padded with black to 256 entries so that every index
// reads a colour; its colour_count stays the file's own map length. Faults end the run
// with a message.
void read_targa_picture(Picture& picture, const std::string& file_name);

// One stored pixel or colour-map entry of n bytes (1 to 4): 1 grey, 2 five bits each of
// red, green and blue with the top bit as filter, 3 blue, green, red, 4 blue, green,
// red, filter.
void decode_targa_pixel(Picture_Colour& colour, int n, const std::uint8_t* bytes);

}  // namespace zorvex
