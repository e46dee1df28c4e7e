// What every picture reader shares: the size a picture may have, its rows, and the
// report that ends the run.
#pragma once

#include "base/error_location.h"
#include "imagefile/picture.h"

namespace zorvex {

// A picture may have at most this many pixels on a side and in all, so that a file of
// a few bytes cannot ask for gigabytes: a header promising more is refused before
// anything is allocated.
constexpr long MAX_PICTURE_SIDE = 32768;
constexpr long MAX_PICTURE_PIXELS = 1L << 26;

// True for a picture of 1 to MAX_PICTURE_SIDE pixels on each side and at most
// MAX_PICTURE_PIXELS in all.
bool picture_size_allowed(long width, long height);

// Sets the size fields and gives the picture zero-filled rows (black, or palette index
// 0): one row of width bytes per picture row for palette pictures (planes 1), three
// (red, green, blue) for true colour (planes 3). Answers false when memory runs out.
bool allocate_picture(Picture& picture, int width, int height, int planes);

// A palette of `count` entries, red, green and blue from the bytes (three per entry),
// filter 0.
void set_palette(Picture& picture, const std::uint8_t* rgb, int count);

}  // namespace zorvex
