// The PNG output format: 8-bit RGB, not interlaced, rows compressed through libpng as
// they are finished, the compressed stream flushed to the file at least once a second.
#pragma once

#include <memory>

#include "imagefile/output_file.h"

namespace zorvex {

// The text chunk that records which image rows the file holds: "<first> <image height>"
// (the file's rows are image rows first .. first + file height - 1).
constexpr const char* PNG_ROWS_KEYWORD = "Zorvex image rows";

// A new PNG handle with no file open.
std::unique_ptr<Output_File_Handle> new_png_handle();

}  // namespace zorvex
