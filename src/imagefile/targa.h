// The Targa output format: uncompressed 24-bit true colour, rows from the top down.
#pragma once

#include <memory>

#include "imagefile/output_file.h"

namespace zorvex {

constexpr int TARGA_HEADER_SIZE = 18;

// A new Targa handle with no file open.
std::unique_ptr<Output_File_Handle> new_targa_handle();

}  // namespace zorvex
