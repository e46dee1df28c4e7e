// Comparing a rendered Targa file with a picture kept in tests/fixtures.
#pragma once

#include <string>

namespace zorvex_e2e {

// The bytes of a file ("" when it cannot be read).
std::string read_file(const std::string& path);

// The two Targa files are alike: the same size and header, every colour byte within one
// level, and no pixel of the image black (where a NaN colour would be stored).
void expect_within_one_level(const std::string& image, const std::string& expected);

// The number of pixels of two Targa files of the same size whose colour bytes differ by
// more than one level, and the number of pixels.
struct Pixel_Difference {
    int beyond_one_level = 0;
    int pixels = 0;
};
Pixel_Difference compare_pixels(const std::string& image, const std::string& expected);

}  // namespace zorvex_e2e
