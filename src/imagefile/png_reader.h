// The PNG picture reader, through libpng.
#pragma once

#include <string>

#include "imagefile/picture.h"

namespace zorvex {

// Reads a PNG file into the picture: palette images as palette pictures (their own
// palette, every index checked against it); grey and RGB images as true colour (grey g
// as g, g, g), with 16-bit samples reduced to their high byte; an alpha channel, or the
// one transparent colour of a transparency chunk, gives transmit_rows = 255 - alpha, and
// a palette's transparency chunk gives its entries transmit = 255 - alpha. Grey images
// read for a height field also fill sample_rows with 16-bit samples (16-bit files as they
// are, 8-bit files g x 256). Gamma is not used. Faults end the run with
// "Invalid PNG file %s\n".
void read_png_picture(Picture& picture, const std::string& file_name, bool for_height_field);

}  // namespace zorvex
