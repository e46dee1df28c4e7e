#include "render/progress_lines.h"

#include <cstdio>

#include "base/option_record.h"
#include "base/report_streams.h"
#include "base/status_file.h"
#include "platform/console.h"
#include "render/frame.h"
#include "render/progress_bar.h"

namespace zorvex {

namespace {

bool antialiasing()
{
    return (Options.Option_Flags & OPT_ANTIALIAS) != 0;
}
bool verbose()
{
    return (Options.Option_Flags & OPT_VERBOSE) != 0;
}

}  // namespace

void print_pixel_count(int y, int pixel_counter)
{
    std::fprintf(Streams.Error, "\rRes: %d x %d. Calc line %d of %d. Pixel: %4d", Frame.Image_Width,
                 Frame.Image_Height, y - Options.First_Row + 1, Options.Last_Row - Options.First_Row,
                 pixel_counter);
}

void start_line(int y)
{
    const bool antialias = antialiasing();
    if (verbose() && Options.Verbose_Style == '0') {
        console_printf("Zorvex rendering %s to %s", Options.Input_File_Name.c_str(),
                       Options.Output_File_Name.c_str());
        if (Options.First_Row != 0 || Options.Last_Row != Frame.Image_Height)
            console_printf(" from %d to %d:\n", Options.First_Row + 1, Options.Last_Row);
        else
            console_printf(":\n");
        console_printf("Res: %d x %d. Calc line %d of %d", Frame.Image_Width, Frame.Image_Height,
                       y - Options.First_Row + 1, Options.Last_Row - Options.First_Row);
        if (!antialias) console_printf(".");
    }
    if (Options.Option_Flags & OPT_STATUS_FILE) write_status("w", "Line %d.\n", y);
    if (verbose() && Options.Verbose_Style == 'O') console_printf("Line %d", y);
    if (verbose() && Options.Verbose_Style == '1') {
        if (Options.Track_Pixels == 1)
            print_pixel_count(y, 0);
        else
            std::fprintf(Streams.Error, "\rRes: %d x %d. Calc line %d of %d.", Frame.Image_Width,
                         Frame.Image_Height, y - Options.First_Row + 1, Options.Last_Row - Options.First_Row);
        if (!antialias) std::fprintf(Streams.Error, ".");
    }
}

void finish_line(int line_supersamples)
{
    progress_bar_row_done();
    if (!verbose()) return;
    const bool style_one = Options.Verbose_Style == '1';
    if (antialiasing()) {
        if (style_one)
            std::fprintf(Streams.Error, "  supersampled %d times. ", line_supersamples);
        else
            console_printf("  supersampled %d times. ", line_supersamples);
    }
    std::fprintf(Streams.Error, style_one ? "\r" : "\n");
}

}  // namespace zorvex
