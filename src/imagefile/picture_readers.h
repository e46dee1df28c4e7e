/*
 * Declares the call that fills a picture from a named file.
 */
#pragma once

#include <string>

#include "imagefile/picture.h"

namespace zorvex {

void read_picture_file(Picture& picture, const std::string& file_name, bool for_height_field = false);

}  // namespace zorvex
