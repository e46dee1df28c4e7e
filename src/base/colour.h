// The colour record: red, green, blue and filter; 1.0 is full intensity.
#pragma once

namespace zorvex {

// Filter is the fraction of light that passes through, tinted by red, green and blue.
// Nothing limits the range except clip_colour.
struct Colour {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double filter = 0.0;
};

// The colour of a surface point as a pigment gives it: a Colour and transmit, the part
// of the light that passes through the surface untinted (a PNG image map's 1 - alpha).
// The light that passes is filter x colour + transmit in each of red, green and blue;
// the surface itself shows with the opacity 1 - filter - transmit. Rendered pixels,
// band files and resume records keep plain Colours.
struct Surface_Colour : Colour {
    double transmit = 0.0;
};

}  // namespace zorvex

namespace zorvex {

inline void add_colour(Colour& result, const Colour& a, const Colour& b)
{
    result = {a.red + b.red, a.green + b.green, a.blue + b.blue, a.filter + b.filter};
}

inline void scale_colour(Colour& result, const Colour& c, double k)
{
    result = {c.red * k, c.green * k, c.blue * k, c.filter * k};
}

// The same for surface colours, transmit included.
inline void add_colour(Surface_Colour& result, const Surface_Colour& a, const Surface_Colour& b)
{
    add_colour(static_cast<Colour&>(result), a, b);
    result.transmit = a.transmit + b.transmit;
}

inline void scale_colour(Surface_Colour& result, const Surface_Colour& c, double k)
{
    scale_colour(static_cast<Colour&>(result), c, k);
    result.transmit = c.transmit * k;
}

// Each of the four components limited to 0..1; a component that is not a number becomes 0.
inline void clip_colour(Colour& result, const Colour& c)
{
    auto clip = [](double v) { return v > 1.0 ? 1.0 : (v >= 0.0 ? v : 0.0); };
    result = {clip(c.red), clip(c.green), clip(c.blue), clip(c.filter)};
}

// |d red| + |d green| + |d blue|; the filter is ignored.
inline double colour_distance(const Colour& a, const Colour& b)
{
    auto absolute = [](double v) { return v < 0.0 ? -v : v; };
    return absolute(a.red - b.red) + absolute(a.green - b.green) + absolute(a.blue - b.blue);
}

}  // namespace zorvex
