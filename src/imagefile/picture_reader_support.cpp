/*
 * Checks a picture's size, allocates its rows and fills its palette, with the check separate so
 * that a reader can refuse a header's numbers before allocating.
 */
#include "imagefile/picture_reader_support.h"

#include <new>

namespace zorvex {

bool picture_size_allowed(long width, long height)
{
    // Both sides are tested before the product, which is then at most 2^30 and fits even a 32-bit
    // long; 8192 x 8192 is just allowed.
    return width >= 1 && height >= 1 && width <= MAX_PICTURE_SIDE && height <= MAX_PICTURE_SIDE &&
           width * height <= MAX_PICTURE_PIXELS;
}

bool allocate_picture(Picture& picture, int width, int height, int planes)
{
    picture.pixel_width = width;
    picture.pixel_height = height;
    picture.width = width;
    picture.height = height;
    try {
        picture.rows.assign(static_cast<std::size_t>(height) * planes,
                            std::vector<std::uint8_t>(static_cast<std::size_t>(width)));
    } catch (const std::bad_alloc&) {
        // Only the rows are emptied; the size fields keep the new values.
        picture.rows.clear();
        return false;
    }
    return true;
}

void set_palette(Picture& picture, const std::uint8_t* rgb, int count)
{
    picture.palette.resize(static_cast<std::size_t>(count));
    for (Picture_Colour& entry : picture.palette) {
        entry = Picture_Colour{rgb[0], rgb[1], rgb[2], 0};
        rgb += 3;
    }
    picture.colour_count = static_cast<std::int16_t>(count);
}

}  // namespace zorvex
