// The bytes of small uncompressed Targa files, top row first, for tests that give the
// program pictures to read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvex_test {

struct Rgb_Bytes {
    std::uint8_t red, green, blue;
};

namespace targa_detail {

inline void put_word(std::string& bytes, int value)
{
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The 18-byte header: no identification field, origin 0, the top row first.
inline std::string header(int image_type, int palette_length, int width, int height, int pixel_bits)
{
    std::string bytes;
    bytes.push_back(0);                            // identification length
    bytes.push_back(palette_length != 0 ? 1 : 0);  // colour map type
    bytes.push_back(static_cast<char>(image_type));
    put_word(bytes, 0);  // first colour map entry
    put_word(bytes, palette_length);
    bytes.push_back(palette_length != 0 ? 24 : 0);  // bits per colour map entry
    put_word(bytes, 0);                             // x origin
    put_word(bytes, 0);                             // y origin
    put_word(bytes, width);
    put_word(bytes, height);
    bytes.push_back(static_cast<char>(pixel_bits));
    bytes.push_back(0x20);  // top row first
    return bytes;
}

inline void put_bgr(std::string& bytes, const Rgb_Bytes& c)
{
    bytes.push_back(static_cast<char>(c.blue));
    bytes.push_back(static_cast<char>(c.green));
    bytes.push_back(static_cast<char>(c.red));
}

}  // namespace targa_detail

// Type 2, 24 bits per pixel; pixels row by row from the top, width x height of them.
inline std::string targa_true_colour(int width, int height, const std::vector<Rgb_Bytes>& pixels)
{
    std::string bytes = targa_detail::header(2, 0, width, height, 24);
    for (const Rgb_Bytes& pixel : pixels) targa_detail::put_bgr(bytes, pixel);
    return bytes;
}

// Type 1: a palette of 24-bit entries and one index byte per pixel, row by row from the top.
inline std::string targa_palette(int width, int height, const std::vector<Rgb_Bytes>& palette,
                                 const std::vector<std::uint8_t>& indices)
{
    std::string bytes = targa_detail::header(1, static_cast<int>(palette.size()), width, height, 8);
    for (const Rgb_Bytes& entry : palette) targa_detail::put_bgr(bytes, entry);
    for (std::uint8_t index : indices) bytes.push_back(static_cast<char>(index));
    return bytes;
}

}  // namespace zorvex_test
