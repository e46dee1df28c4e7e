// The "Options in effect" line printed before the scene is read.
#include <cstdio>

#include "base/option_record.h"
#include "base/report_streams.h"
#include "control/echo_options.h"
#include "render/frame.h"

namespace zorvex {

// Prints the settings back in the form of option words, read from the Options record as it stands
// at the call, so a setting changed later does not show. Each piece ends with its own space, so a
// switch that is off leaves no gap.
void echo_options()
{
    std::FILE* out = Streams.Output;
    const int flags = Options.Option_Flags;
    std::fprintf(out, "\nZorvex Options in effect: ");
    if (flags & OPT_CONTINUE) std::fprintf(out, "+c ");
    if (flags & OPT_DISPLAY) std::fprintf(out, "+d%c%c ", Options.Display_Type, Options.Display_Palette);
    if (!Options.Preview_Address.empty()) std::fprintf(out, "+ga%s ", Options.Preview_Address.c_str());
    // Port 0 is printed too; only a negative value counts as no port.
    if (Options.Preview_Port >= 0) std::fprintf(out, "+gp%d ", Options.Preview_Port);
    if (flags & OPT_VERBOSE) std::fprintf(out, "+v%c ", Options.Verbose_Style);
    if (flags & OPT_STATUS_FILE) std::fprintf(out, "+@%s ", Options.Status_File_Name.c_str());
    if (flags & OPT_DISK_OUTPUT) std::fprintf(out, "+f%c ", Options.Output_Format);
    if (flags & OPT_PAUSE) std::fprintf(out, "+p ");
    if (flags & OPT_KEY_EXIT) std::fprintf(out, "+x ");
    if (Options.Use_Bounding_Slabs)
        std::fprintf(out, "+mb%ld ", Options.Bounding_Threshold);
    else
        std::fprintf(out, "-mb ");
    std::fprintf(out, "+mt%d ", Options.Render_Threads);
    if (flags & OPT_DEBUG) std::fprintf(out, "+z ");
    // The size is held in bytes and printed in whole KB, rounded down: 8192 gives -b8 and 1536
    // gives -b1.
    if (Options.Output_Buffer_Size != 0) std::fprintf(out, "-b%d ", Options.Output_Buffer_Size / 1024);
    if (flags & OPT_ANTIALIAS) {
        std::fprintf(out, "+a%.3f ", Options.Colour_Threshold);
        // Jitter is shown only inside the antialiasing branch, so its flag alone prints nothing.
        if (flags & OPT_JITTER) std::fprintf(out, "+j%.3f ", Options.Jitter_Amount);
        std::fprintf(out, "+r%ld ", Options.Supersample_Depth);
    }
    // First_Row counts from 0 and Last_Row is the row after the last one, so only the first needs
    // 1 added: 0 and 100 print as -s1 -e100.
    std::fprintf(out, "-q%d -w%d -h%d -s%d -e%d\n", Options.Quality_Level, Options.Image_Width,
                 Options.Image_Height, Options.First_Row + 1, Options.Last_Row);
    std::fprintf(out, "-k%.3f -mv%.1f -i%s ", Options.Clock_Value, Options.Language_Version,
                 Options.Input_File_Name.c_str());
    if (flags & OPT_DISK_OUTPUT) std::fprintf(out, "-o%s ", Options.Output_File_Name.c_str());
    if (Options.Track_Pixels) std::fprintf(out, "+?(track pixels) ");
    for (const std::string& path : Options.Library_Paths) std::fprintf(out, "-l%s ", path.c_str());
    std::fprintf(out, "\n");
}

}  // namespace zorvex
