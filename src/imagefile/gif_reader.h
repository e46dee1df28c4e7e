// The GIF picture reader: the first image of a GIF file as a palette picture.
#pragma once

#include <string>

#include "imagefile/picture.h"

namespace zorvex {

// Reads the first image of the file into the picture: its global colour table as the
// palette and one palette index per pixel. Interlaced images, local colour tables,
// empty or oversized images and corrupt data end the run with a message.
void read_gif_picture(Picture& picture, const std::string& file_name);

}  // namespace zorvex
