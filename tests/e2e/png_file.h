// PNG files for the tests, decoded and written with libpng itself.
#pragma once

#include <string>

namespace zorvex_e2e {

struct Png_Picture {
    bool decoded = false;  // false when libpng could not read the whole image
    int width = 0;
    int height = 0;
    std::string rgb;        // the rows from the top, three bytes per pixel
    std::string rows_text;  // the text of the "Zorvex image rows" chunk, "" when none
    bool ends_with_iend = false;
};

Png_Picture decode_png(const std::string& bytes);

// A PNG as a killed render leaves it, written here with zlib alone: the header with the
// rows chunk "first_row image_height", the first `flushed` rows of rgb (filter none)
// deflated and sync-flushed in one IDAT chunk, then, when cut is above 0, the next row in
// a second chunk of which only `cut` bytes are kept. `height` is the file's own height.
std::string png_as_killed(int width, int height, int first_row, int image_height, const std::string& rgb,
                          int flushed, std::size_t cut);

// An 8-bit RGBA PNG of the rows (from the top, four bytes per pixel), written by libpng.
std::string png_rgba(int width, int height, const std::string& rgba);

// The RGB rows of a 24-bit top-down Targa file (its blue, green, red bytes reordered).
std::string targa_rgb(const std::string& targa);

}  // namespace zorvex_e2e
