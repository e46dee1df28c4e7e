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
