/*
 * Encodes a picture with libpng into a string instead of a file. png_of_picture owns the libpng
 * structures and frees them on success and failure alike, while write_png does the steps that can
 * fail and append_bytes collects the output.
 */
#include "preview/preview_png.h"

#include <png.h>

#include <csetjmp>

namespace zorvex {

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t size)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// Given explicitly because libpng's default flush would treat the io pointer as a FILE, and here
// it is a string.
void no_flush(png_structp) {}

// Writes the whole PNG; answers false when libpng reported an error.
bool write_png(png_structp png, png_infop info, const std::vector<unsigned char>& rgb, int width, int height,
               std::string& out)
{
    // libpng reports an error by jumping back here, so this must precede the other calls. Keep
    // locals with destructors out of this function, as the jump would skip them.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, append_bytes, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t row_size = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(y) * row_size));
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::string png_of_picture(const std::vector<unsigned char>& rgb, int width, int height)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    // Clearing drops the bytes written before an error, so a caller never gets a partial file.
    if (!info || !write_png(png, info, rgb, width, height, out)) out.clear();
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace zorvex
