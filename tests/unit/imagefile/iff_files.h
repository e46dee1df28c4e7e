// IFF ILBM files for the tests: chunks and plane rows built from pixel values.
#pragma once

#include <vector>

#include "unit/imagefile/picture_files.h"

namespace zorvex {

inline Bytes iff_chunk(const char* identifier, const Bytes& contents)
{
    Bytes bytes;
    bytes.text(identifier).be32(static_cast<std::uint32_t>(contents.data.size()));
    return bytes.append(contents);
}

inline Bytes iff_bmhd(int width, int height, int planes, int compression)
{
    Bytes contents;
    contents.be16(width)
        .be16(height)
        .be16(0)
        .be16(0)({planes, 0, compression, 0})
        .be16(0)({1, 1})
        .be16(width)
        .be16(height);
    return iff_chunk("BMHD", contents);
}

// Entry i is (i, 2 i, 3 i).
inline Bytes iff_cmap(int entries)
{
    Bytes contents;
    for (int i = 0; i < entries; ++i) contents({i, 2 * i, 3 * i});
    return iff_chunk("CMAP", contents);
}

// The stored body of one picture row: for each plane from 0, the bit of that plane of
// each pixel value, pixel x at bit 7 - x % 8 of byte x / 8, rows padded to 16 bits.
inline Bytes iff_plane_rows(const std::vector<std::uint32_t>& values, int planes)
{
    const std::size_t row_bytes = (values.size() + 15) / 16 * 2;
    Bytes bytes;
    for (int p = 0; p < planes; ++p) {
        std::vector<int> row(row_bytes, 0);
        for (std::size_t x = 0; x < values.size(); ++x)
            if (values[x] >> p & 1) row[x / 8] |= 0x80 >> (x % 8);
        for (int b : row) bytes({b});
    }
    return bytes;
}

}  // namespace zorvex
