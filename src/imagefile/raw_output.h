// The raw output format: three files, name + ".r8", ".g8" and ".b8", each holding one
// colour channel of every row, one byte per pixel, no header and no row numbers.
#pragma once

#include <memory>

#include "imagefile/output_file.h"

namespace zorvex {

// A new raw handle with no file open.
std::unique_ptr<Output_File_Handle> new_raw_handle();

}  // namespace zorvex
