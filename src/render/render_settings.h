// The settings of one render: what the options and the scene ask of the render loop,
// resolved once by control after parsing (and after a continued render's output file
// was read back) and read-only from then on.
#pragma once

#include <string>

namespace zorvex {

// The deepest nesting of secondary rays traced. Each level of reflection or refraction
// takes about 1.7 KB of stack (2.7 KB in the sanitizer build), so 1000 levels stay well
// inside an 8 MB stack; a deeper limit could overflow it.
constexpr double MAX_TRACE_LEVEL_LIMIT = 1000.0;

// The trace level a scene's max_trace_level allows: the stated level, or the limit for
// one beyond it (or not a number).
constexpr double limited_trace_level(double stated)
{
    return stated <= MAX_TRACE_LEVEL_LIMIT ? stated : MAX_TRACE_LEVEL_LIMIT;
}

// No field has a default here: every value comes from its one default in the option
// record or the frame, through control's resolve_render_settings.
struct Render_Settings {
    // The image size, and the rows and columns traced: 0-based first ones, exclusive
    // ends.
    int image_width;
    int image_height;
    int first_row;
    int last_row;
    int first_column;
    int last_column;
    // Antialiasing (+A): a pixel whose colour differs from a neighbour's by at least the
    // threshold is supersampled on a supersample_depth x supersample_depth grid, jittered
    // by jitter_amount of a cell when jitter is on (+J).
    bool antialias;
    double threshold;
    long supersample_depth;
    bool jitter;
    double jitter_amount;
    // The scene's max_trace_level, lowered to MAX_TRACE_LEVEL_LIMIT (limited_trace_level).
    double max_trace_level;
    // The QUALITY_* bits of the +Q level: how much of the shading is done.
    int quality_flags;
    // Rays search the bounding hierarchy when it was built (frame_uses_slabs).
    bool bounding_slabs;
    // The tracing threads: +MT's number, or every CPU the process may run on.
    int threads;
    // Progress lines (+V, in the style '0', '1' or 'O'; +? tracks pixels) and the names
    // the '0' style's lines show.
    bool verbose;
    char verbose_style;
    bool track_pixels;
    // The one-line progress bar on a terminal while +V is off (+MP, the default; -MP).
    bool progress_bar;
    std::string input_file_name;
    std::string output_file_name;
};

}  // namespace zorvex
