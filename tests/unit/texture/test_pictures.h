// Small pictures built in memory for the mapping tests, the way the readers fill them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "imagefile/picture.h"

namespace zorvex {

struct Test_Rgb {
    std::uint8_t red, green, blue;
};

inline void size_picture(Picture& picture, int width, int height)
{
    picture.width = width;
    picture.height = height;
    picture.pixel_width = width;
    picture.pixel_height = height;
}

// A true-colour picture whose pixel at (column, row), row 0 at the top, is rgb(column, row).
inline std::shared_ptr<Picture> true_colour_picture(int width, int height,
                                                    const std::function<Test_Rgb(int, int)>& rgb)
{
    auto picture = create_picture();
    size_picture(*picture, width, height);
    picture->rows.assign(3 * static_cast<std::size_t>(height), std::vector<std::uint8_t>(width));
    for (int row = 0; row < height; row++) {
        for (int column = 0; column < width; column++) {
            const Test_Rgb c = rgb(column, row);
            picture->rows[3 * row][column] = c.red;
            picture->rows[3 * row + 1][column] = c.green;
            picture->rows[3 * row + 2][column] = c.blue;
        }
    }
    return picture;
}

// A palette picture of `colours` entries, entry i being (i, 2i, 3i) with filter 0, whose
// pixel at (column, row) holds index(column, row).
inline std::shared_ptr<Picture> palette_picture(int width, int height, int colours,
                                                const std::function<int(int, int)>& index)
{
    auto picture = create_picture();
    size_picture(*picture, width, height);
    picture->colour_count = static_cast<std::int16_t>(colours);
    for (int i = 0; i < colours; i++) {
        picture->palette.push_back({static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(2 * i),
                                    static_cast<std::uint16_t>(3 * i), 0});
    }
    picture->rows.assign(static_cast<std::size_t>(height), std::vector<std::uint8_t>(width));
    for (int row = 0; row < height; row++) {
        for (int column = 0; column < width; column++) {
            picture->rows[row][column] = static_cast<std::uint8_t>(index(column, row));
        }
    }
    return picture;
}

}  // namespace zorvex
