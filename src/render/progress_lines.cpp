/*
 * Reports a render row by row in the form picked by verbose_style: '0' and 'O' print through
 * console_printf, while '1' keeps rewriting one line of the error stream. start_line opens the
 * text for a row, print_pixel_count rewrites it with a pixel number, and finish_line completes it,
 * so the two line calls belong in pairs. Whatever the verbosity, start_line also writes the status
 * file and finish_line advances the progress bar.
 */
#include "render/progress_lines.h"

#include <cstdio>

#include "base/report_streams.h"
#include "base/status_file.h"
#include "platform/console.h"
#include "render/progress_bar.h"

namespace zorvex {

namespace {

// The row's number among the rows rendered, from 1, and how many there are.
int line_of(const Render_Settings& settings, int y)
{
    return y - settings.first_row + 1;
}
int line_count(const Render_Settings& settings)
{
    return settings.last_row - settings.first_row;
}

}  // namespace

void print_pixel_count(const Render_Settings& settings, int y, int pixel_counter)
{
    // The carriage return makes each call overwrite the one before; the padded number covers the
    // digits of a longer one up to four places.
    std::fprintf(Streams.Error, "\rRes: %d x %d. Calc line %d of %d. Pixel: %4d", settings.image_width,
                 settings.image_height, line_of(settings, y), line_count(settings), pixel_counter);
}

void start_line(const Render_Settings& settings, int y)
{
    const bool antialias = settings.antialias;
    const bool verbose = settings.verbose;
    if (verbose && settings.verbose_style == '0') {
        console_printf("Zorvex rendering %s to %s", settings.input_file_name.c_str(),
                       settings.output_file_name.c_str());
        // The range is named only for a partial render. Rows count from 0 and last_row is
        // exclusive, so 10 and 20 print as "from 11 to 20".
        if (settings.first_row != 0 || settings.last_row != settings.image_height)
            console_printf(" from %d to %d:\n", settings.first_row + 1, settings.last_row);
        else
            console_printf(":\n");
        console_printf("Res: %d x %d. Calc line %d of %d", settings.image_width, settings.image_height,
                       line_of(settings, y), line_count(settings));
        // With antialiasing the sentence stays open, as finish_line adds the supersample count to
        // it.
        if (!antialias) console_printf(".");
    }
    write_status("w", "Line %d.\n", y);  // when there is a status file (+@)
    if (verbose && settings.verbose_style == 'O') console_printf("Line %d", y);
    if (verbose && settings.verbose_style == '1') {
        if (settings.track_pixels)
            print_pixel_count(settings, y, 0);
        else
            std::fprintf(Streams.Error, "\rRes: %d x %d. Calc line %d of %d.", settings.image_width,
                         settings.image_height, line_of(settings, y), line_count(settings));
        if (!antialias) std::fprintf(Streams.Error, ".");
    }
}

void finish_line(const Render_Settings& settings, int line_supersamples)
{
    // Comes before the verbose test because the bar is shown only when verbose is off.
    progress_bar_row_done();
    if (!settings.verbose) return;
    const bool style_one = settings.verbose_style == '1';
    if (settings.antialias) {
        if (style_one)
            std::fprintf(Streams.Error, "  supersampled %d times. ", line_supersamples);
        else
            console_printf("  supersampled %d times. ", line_supersamples);
    }
    // Style '1' goes back to the start of its line for the next row to overwrite; the others move
    // on to a new line.
    std::fprintf(Streams.Error, style_one ? "\r" : "\n");
}

}  // namespace zorvex
