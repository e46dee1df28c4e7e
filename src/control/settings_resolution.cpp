/*
 * Turns the option record and the parsed frame's trace limit into the one settings value the
 * render reads. Flag bits become plain booleans on the way, and the thread count is worked out by
 * its own function so that it can be asked for separately. Nothing is kept between calls.
 */
#include "control/settings_resolution.h"

#include <algorithm>

#include "base/option_record.h"
#include "platform/cpus.h"
#include "render/frame.h"

namespace zorvex {

Render_Settings resolve_render_settings()
{
    const int flags = Options.Option_Flags;
    Render_Settings settings;
    settings.image_width = Options.Image_Width;
    settings.image_height = Options.Image_Height;
    settings.first_row = Options.First_Row;
    settings.last_row = Options.Last_Row;
    settings.first_column = Options.First_Column;
    settings.last_column = Options.Last_Column;
    settings.antialias = (flags & OPT_ANTIALIAS) != 0;
    settings.threshold = Options.Colour_Threshold;
    settings.supersample_depth = Options.Supersample_Depth;
    settings.jitter = (flags & OPT_JITTER) != 0;
    settings.jitter_amount = Options.Jitter_Amount;
    settings.max_trace_level = limited_trace_level(Frame.Max_Trace_Level);
    settings.quality_flags = Options.Quality_Flags;
    settings.bounding_slabs = Options.Use_Bounding_Slabs != 0;
    settings.threads = resolved_thread_count();
    settings.verbose = (flags & OPT_VERBOSE) != 0;
    settings.verbose_style = Options.Verbose_Style;
    // Just the value 1 turns tracking on; any other number leaves it off.
    settings.track_pixels = Options.Track_Pixels == 1;
    settings.progress_bar = Options.Show_Progress_Bar;
    settings.input_file_name = Options.Input_File_Name;
    settings.output_file_name = Options.Output_File_Name;
    return settings;
}

int resolved_thread_count()
{
    // Zero or a negative option asks for the CPU count, raised to 1 if it comes back lower, so
    // there is at least one thread.
    return Options.Render_Threads > 0 ? Options.Render_Threads : std::max(1, available_cpu_count());
}

}  // namespace zorvex
