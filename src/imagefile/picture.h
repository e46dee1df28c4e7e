// A picture read from an image file, used as an image map, a bump map or a material map.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/vectors.h"

namespace zorvex {

// map_type values; any other value maps as planar.
constexpr int PLANAR_MAP = 0;
constexpr int SPHERICAL_MAP = 1;
constexpr int CYLINDRICAL_MAP = 2;
constexpr int TORUS_MAP = 5;

// file_type values
constexpr int GIF_FILE = 1;
constexpr int POT_FILE = 2;
constexpr int DUMP_FILE = 4;
constexpr int IFF_FILE = 8;
constexpr int TGA_FILE = 16;
constexpr int PNG_FILE = 32;

// interpolation values
constexpr int NO_INTERPOLATION = 0;
constexpr int BILINEAR_INTERPOLATION = 2;
constexpr int NORMALISED_DISTANCE_INTERPOLATION = 4;

// A palette entry: red, green and blue 0..255; filter 0 when read, set by the image
// map's filter items to (int)(value x 255); transmit 255 - alpha for the entries a PNG
// file's transparency chunk gives an alpha, 0 for every other entry.
struct Picture_Colour {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
    std::uint16_t filter = 0;
    std::uint16_t transmit = 0;
};

// Set up by the parser (the first five fields and gradient), filled by a reader, then
// shared by every copy of the pigment, normal pattern or material texture that uses it
// (std::shared_ptr; it lives as long as any of them). Only a height field changes a
// shared picture: it releases the rows it has converted.
struct Picture {
    int map_type = PLANAR_MAP;
    int file_type = 0;
    int interpolation = NO_INTERPOLATION;
    std::int16_t once = 0;        // 1: the picture is not repeated
    std::int16_t use_colour = 0;  // 1 use_color, 0 use_index
    // Planar axis choice (positive: u, negative: v); x is also the torus major radius.
    Vector gradient{1.0, -1.0, 0.0};
    double width = 0.0;  // in pixels, as set by the reader
    double height = 0.0;
    int pixel_width = 0;
    int pixel_height = 0;
    std::int16_t colour_count = 0;        // palette entries; 0 without palette
    std::vector<Picture_Colour> palette;  // empty for true-colour pictures
    // Row 0 is the top row. Palette pictures: pixel_height rows of pixel_width palette
    // indices. True-colour pictures: pixel_height x 3 rows; for row r the red row is at
    // 3r, green at 3r + 1, blue at 3r + 2, each pixel_width bytes.
    std::vector<std::vector<std::uint8_t>> rows;
    // True-colour PNG pictures with alpha only: pixel_height rows of pixel_width transmit
    // values, 255 - alpha (transmit = 1 - alpha), read and interpolated with the colours.
    // Empty otherwise.
    std::vector<std::vector<std::uint8_t>> transmit_rows;
    // Grey pictures read for a height field only: pixel_height rows of pixel_width
    // 16-bit samples (16-bit files as they are, 8-bit files g x 256). Empty otherwise.
    std::vector<std::vector<std::uint16_t>> sample_rows;
};

inline std::shared_ptr<Picture> create_picture()
{
    return std::make_shared<Picture>();
}

}  // namespace zorvex
