/*
 * Checks the header's size against the bytes that remain, allocates the picture, then copies one
 * record at a time into its rows until the file ends. The checks must come first, since the
 * copying relies on rows of the promised width and height.
 */
#include "imagefile/dump_reader.h"

#include <algorithm>

#include "imagefile/picture_reader_support.h"

namespace zorvex {

int read_dump_record(Picture_Byte_Stream& file, int width, std::vector<std::uint8_t>& colours,
                     int& line_number)
{
    const int low = file.byte();
    // Only here, between records, is the end of the file a normal finish.
    if (low < 0) return 0;
    const int high = file.byte();
    if (high < 0) return -1;
    line_number = low | (high << 8);
    colours.resize(3 * static_cast<std::size_t>(width));
    return file.read(colours.data(), colours.size()) ? 1 : -1;
}

void read_dump_picture(Picture& picture, const std::string& file_name)
{
    const char* name = file_name.c_str();
    Picture_Byte_Stream file;
    std::uint8_t size[4];
    if (!file.open(file_name) || !file.read(size, sizeof size))
        located_error("Cannot open dump file %s\n", name);
    const int width = size[0] | (size[1] << 8);
    const int height = size[2] | (size[3] << 8);
    if (!picture_size_allowed(width, height)) located_error("Invalid dump file %s\n", name);
    // Every row is a line number and three channels of width bytes: a file too short for
    // the rows its header promises is refused before the picture is allocated.
    const std::uint64_t row_bytes = 2 + 3 * static_cast<std::uint64_t>(width);
    // The product is 64-bit so it cannot overflow; a 2 by 3 picture needs 8 * 3 = 24 bytes after
    // the header.
    if (file.bytes_left() < row_bytes * static_cast<std::uint64_t>(height))
        located_error("Invalid dump file %s\n", name);
    if (!allocate_picture(picture, width, height, 3))
        located_error("Cannot allocate memory for picture: %s\n", name);

    std::vector<std::uint8_t> colours;
    int line_number = 0;
    int result = 0;
    while ((result = read_dump_record(file, width, colours, line_number)) == 1) {
        // A 16-bit number can exceed the height and would index past the rows.
        if (line_number >= height) continue;
        for (std::size_t c = 0; c < 3; ++c) {
            const auto start =
                colours.begin() + static_cast<std::ptrdiff_t>(c * static_cast<std::size_t>(width));
            std::copy_n(start, width, picture.rows[3 * static_cast<std::size_t>(line_number) + c].begin());
        }
    }
    if (result < 0) located_error("Invalid dump file %s\n", name);
}

}  // namespace zorvex
