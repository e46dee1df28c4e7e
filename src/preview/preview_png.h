// The finished picture as a PNG file in memory, for the page's download link.
#pragma once

#include <string>
#include <vector>

namespace zorvex {

// An 8-bit RGB PNG of the rows of rgb (width x height x 3 bytes); empty when libpng
// fails.
std::string png_of_picture(const std::vector<unsigned char>& rgb, int width, int height);

}  // namespace zorvex
