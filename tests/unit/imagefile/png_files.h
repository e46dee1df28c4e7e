// PNG files for the tests, written through libpng.
#pragma once

#include <png.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zorvex {

struct Png_Image {
    int width = 2;
    int height = 2;
    int colour_type = PNG_COLOR_TYPE_RGB;
    int bit_depth = 8;
    int interlace = PNG_INTERLACE_NONE;
    std::vector<png_color> palette;
    // The transparency chunk: alphas of the first palette entries, or the one transparent
    // colour of a grey (its gray) or RGB image; none when both are empty.
    std::vector<png_byte> palette_alpha;
    std::optional<png_color_16> transparent_colour;
    // Each row as it is stored: packed samples, 16-bit ones high byte first.
    std::vector<std::vector<png_byte>> rows;
};

// Writes the image to the file; false when libpng refuses it.
inline bool write_png(const std::string& file_name, const Png_Image& image)
{
    std::FILE* file = std::fopen(file_name.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    for (const std::vector<png_byte>& row : image.rows) rows.push_back(const_cast<png_bytep>(row.data()));
    bool written = false;
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                     image.bit_depth, image.colour_type, image.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (!image.palette.empty())
            png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
        if (!image.palette_alpha.empty() || image.transparent_colour) {
            png_color_16 colour = image.transparent_colour.value_or(png_color_16{});
            png_set_tRNS(png, info, image.palette_alpha.empty() ? nullptr : image.palette_alpha.data(),
                         static_cast<int>(image.palette_alpha.size()), &colour);
        }
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return written;
}

}  // namespace zorvex
