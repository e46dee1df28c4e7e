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
