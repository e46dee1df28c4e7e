// The Targa output format: uncompressed 24-bit true colour, rows from the top down.
#pragma once

#include <memory>

#include "imagefile/output_file.h"

namespace zorvex {

constexpr int TARGA_HEADER_SIZE = 18;

// A new Targa handle with no file open.
std::unique_ptr<Output_File_Handle> new_targa_handle();

// One colour component in 0..1 as a stored byte: the largest integer not above
// component x 255 (1.0 gives 255, 0.999 gives 254).
unsigned char targa_byte(double component);

}  // namespace zorvex
