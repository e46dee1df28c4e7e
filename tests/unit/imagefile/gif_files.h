// GIF files for the tests: a header with a global colour table, one image and its LZW
// data in sub-blocks.
#pragma once

#include <algorithm>
#include <vector>

#include "unit/imagefile/picture_files.h"

namespace zorvex {

struct Gif_Image {
    int width = 2;
    int height = 2;
    int table_bits = 1;  // the screen's size field: 2^(table_bits + 1) entries
    int image_flags = 0;
    int minimum_code_size = 2;
    std::vector<int> data;  // the LZW bytes, cut into sub-blocks of at most 255
};

// Entry i of the colour table is (10 i, 10 i + 1, 10 i + 2).
inline Bytes gif_file(const Gif_Image& image)
{
    Bytes bytes;
    bytes.text("GIF89a").le16(image.width).le16(image.height)({0x80 | image.table_bits, 0, 0});
    for (int i = 0; i < (2 << image.table_bits); ++i) bytes({10 * i, 10 * i + 1, 10 * i + 2});
    bytes({0x2C})
        .le16(0)
        .le16(0)
        .le16(image.width)
        .le16(image.height)({image.image_flags, image.minimum_code_size});
    for (std::size_t start = 0; start < image.data.size(); start += 255) {
        const std::size_t length = std::min<std::size_t>(255, image.data.size() - start);
        bytes({static_cast<int>(length)});
        for (std::size_t i = start; i < start + length; ++i) bytes({image.data[i]});
    }
    return bytes({0, 0x3B});
}

// Codes of the given widths packed least significant bit first into bytes.
inline std::vector<int> pack_codes(const std::vector<std::pair<int, int>>& codes_and_widths)
{
    std::vector<int> bytes;
    int bits = 0;
    int used = 0;
    for (const auto& [code, width] : codes_and_widths) {
        bits |= code << used;
        used += width;
        while (used >= 8) {
            bytes.push_back(bits & 0xFF);
            bits >>= 8;
            used -= 8;
        }
    }
    if (used > 0) bytes.push_back(bits & 0xFF);
    return bytes;
}

}  // namespace zorvex
