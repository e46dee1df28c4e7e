// The IFF picture reader: ILBM pictures with a palette, hold-and-modify or 24 planes.
#pragma once

#include <string>

#include "imagefile/picture.h"

namespace zorvex {

// Reads an ILBM file into the picture: a palette picture for 1 to 8 planes with a
// colour map, true colour for hold-and-modify (at most 6 planes) and for 24 planes.
// Bodies may be stored plain or ByteRun1-coded. Faults end the run with a message.
void read_iff_picture(Picture& picture, const std::string& file_name);

}  // namespace zorvex
