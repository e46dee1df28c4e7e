// Image mapping: where a point of pattern space falls on a picture (planar, spherical,
// cylindrical or torus mapping, repeated or once), and the picture's colour there, read
// from the nearest pixel or interpolated between four. Image-map pigments, bump maps and
// material maps all read their pictures through these; none of them writes a picture.
#pragma once

#include <optional>

#include "base/colour.h"
#include "base/vectors.h"
#include "imagefile/picture.h"

namespace zorvex {

// A position on a picture in pixels: u along a row from the left, v down the rows from
// the top.
struct Picture_Position {
    double u = 0.0;
    double v = 0.0;
};

// The position of the point on the picture by its map type, wrapped once into the
// picture (0 <= u <= pixel_width, 0 <= v <= pixel_height; a position on the far edge is
// read from the last column or row). No position where the mapping leaves the point
// off the picture: a once picture outside its 0..1 range, or a point where the mapping
// is undefined (the centre of a spherical or cylindrical map, the axis of a cylindrical
// or torus map, the centre circle of a torus map's tube).
std::optional<Picture_Position> map_to_picture(const Vector& point, const Picture& picture);

// u and v each wrapped once into the picture: a value below 0 gets the picture's size
// added, one at or above the size gets it subtracted.
Picture_Position wrapped_position(const Picture& picture, double u, double v);

// Adds the picture's colour at (u, v) to colour, by the picture's interpolation (values
// other than bilinear and normalised distance read the nearest pixel): red, green and
// blue, and the transmit of PNG alpha, 1 - alpha. A palette entry's filter acts on the
// opaque part: it adds filter x alpha. Answers the palette index there: -1 for a
// true-colour picture read without interpolation, and with interpolation the
// interpolated index plus 0.5, truncated.
int sample_picture(const Picture& picture, double u, double v, Surface_Colour& colour);

// Whether the picture's pixels are palette indices.
inline bool has_palette(const Picture& picture)
{
    return !picture.palette.empty();
}

}  // namespace zorvex
