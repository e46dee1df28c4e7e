// The dump output format: a 4-byte header (width, height) and one record per row, each
// carrying its own image row number, red, green and blue planes of the row.
#pragma once

#include <memory>

#include "imagefile/output_file.h"

namespace zorvex {

constexpr int DUMP_HEADER_SIZE = 4;

// A new dump handle with no file open.
std::unique_ptr<Output_File_Handle> new_dump_handle();

}  // namespace zorvex
