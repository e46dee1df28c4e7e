#include "render/render_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "base/options.h"
#include "base/program_exit.h"
#include "base/report_streams.h"
#include "base/statistics.h"
#include "base/status_file.h"
#include "geometry/istack.h"
#include "geometry/object_model.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "render/containing_stack.h"
#include "render/shading_state.h"
#include "render/frame.h"
#include "render/trace.h"
#include "texture/noise.h"

namespace zorvex {

Render_State_Record Render;

namespace {

// The first jitter table index of every supersampled pixel.
constexpr int FIRST_JITTER_INDEX = 10;
// jitter_fraction's look-ups stay within the hash table and the CRC table, and it keeps
// 15 bits of the result, a fraction of JITTER_RANGE.
constexpr int HASH_INDEX_MASK = HASH_TABLE_SIZE - 1;
constexpr int CRC_INDEX_MASK = static_cast<int>(CRC16_Table.size()) - 1;
constexpr int JITTER_VALUE_MASK = 0x7FFF;
constexpr double JITTER_RANGE = 32768.0;

bool antialiasing() { return (Options.Option_Flags & OPT_ANTIALIAS) != 0; }
bool verbose() { return (Options.Option_Flags & OPT_VERBOSE) != 0; }

// One ray through the screen point, its colour clipped to 0..1.
void trace_sample(Colour& colour, double x, double y)
{
    create_camera_ray(Render.Camera_Ray, Frame.Image_Width, Frame.Image_Height, x, y);
    Render.Trace_Level = 0;
    trace_ray(Render.Camera_Ray, colour);
    clip_colour(colour, colour);
}

// A fixed pseudo-random offset in 0..1 for the pixel and index: table look-ups only, so
// the same pixel always gets the same jitter, also in a continued render.
double jitter_fraction(int x, int y, int k)
{
    const int hash = Noise.Hash_Table[(Noise.Hash_Table[(x + k) & HASH_INDEX_MASK] ^ y) & HASH_INDEX_MASK];
    const int r = CRC16_Table[hash & CRC_INDEX_MASK] & JITTER_VALUE_MASK;
    return r / JITTER_RANGE;
}

// The +? progress line: the row and the pixels done in it so far.
void print_pixel_count(int y)
{
    std::fprintf(Streams.Error, "\rRes: %d x %d. Calc line %d of %d. Pixel: %4d", Frame.Image_Width,
                 Frame.Image_Height, y - Options.First_Row + 1, Options.Last_Row - Options.First_Row,
                 Render.Pixel_Counter);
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
            print_pixel_count(y);
        else
            std::fprintf(Streams.Error, "\rRes: %d x %d. Calc line %d of %d.", Frame.Image_Width,
                         Frame.Image_Height, y - Options.First_Row + 1, Options.Last_Row - Options.First_Row);
        if (!antialias) std::fprintf(Streams.Error, ".");
    }
}

void finish_line(int y, const Row_Sink& rows)
{
    if (rows && y > Options.First_Row) rows(Render.Upper_Row.data(), y - 1);
    if (verbose()) {
        const bool style_one = Options.Verbose_Style == '1';
        if (antialiasing()) {
            if (style_one)
                std::fprintf(Streams.Error, "  supersampled %d times. ", Render.Line_Supersamples);
            else
                console_printf("  supersampled %d times. ", Render.Line_Supersamples);
        }
        std::fprintf(Streams.Error, style_one ? "\r" : "\n");
    }
    std::swap(Render.Upper_Row, Render.Lower_Row);
    std::swap(Render.Upper_Row_Flags, Render.Lower_Row_Flags);
}

// Reopening the file for the rows still to come failed.
[[noreturn]] void fail_reopening()
{
    std::fprintf(Streams.Error, "Error opening output file\n");
    end_run(EXIT_STATUS_ERROR);
}

}  // namespace

void init_render_buffers()
{
    if (!Frame.Camera) Frame.Camera = new_camera();
    const std::size_t entries = static_cast<std::size_t>(Frame.Image_Width > 0 ? Frame.Image_Width : 0) + 1;
    try {
        Render.Upper_Row.assign(entries, Colour{});
        Render.Lower_Row.assign(entries, Colour{});
        if (antialiasing()) {
            Render.Upper_Row_Flags.assign(entries, 0);
            Render.Lower_Row_Flags.assign(entries, 0);
        } else {
            Render.Upper_Row_Flags.clear();
            Render.Lower_Row_Flags.clear();
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(Streams.Error, "Cannot allocate memory for the image rows\n");
        end_run(EXIT_STATUS_ERROR);
    }
    Render.Camera_Ray.initial = Frame.Camera->Location;
    Render.Camera_Ray.primary = true;
    for (const auto& object : Frame.Objects) prepare_camera_terms(object.get(), Frame.Camera->Location);
    reset_istack_pool(Frame.Max_Intersections);
}

void create_camera_ray(Ray& ray, int width, int height, double x, double y)
{
    const Camera& camera = *Frame.Camera;
    double dx = (x - width * 0.5) / width;
    double dy = ((Frame.Image_Height - 1) - y - height * 0.5) / height;
    Vector direction = camera.Up * dy + camera.Right * dx + camera.Direction;
    ray.direction = direction / length(direction);
    init_containing_stack(ray);
    ray.primary = true;
}

void render_image(const Row_Sink& rows)
{
    init_shading_state();  // lighting's render-time state, before the first row
    const bool antialias = antialiasing();
    const int first_row = Options.First_Row;
    const int last_row = Options.Last_Row;
    // The rows hold Image_Width + 1 entries; never trace a column outside them.
    const int width = std::max(Frame.Image_Width, 0);
    const int first_column = std::clamp(Options.First_Column, 0, width);
    const int last_column = std::min(Options.Last_Column, width);

    // With antialiasing the row above the first one is traced too, as its upper
    // neighbour; it is never written (it may be row -1, above the image).
    for (int y = antialias ? first_row - 1 : first_row; y < last_row; ++y) {
        if (antialias) {
            Render.Line_Supersamples = 0;
            // The entry left of the first column lies outside the traced area: it starts
            // every row black and not yet supersampled, as in the first row, rather than
            // keeping what was supersampled there two rows before.
            if (first_column > 0) {
                Render.Lower_Row[first_column - 1] = Colour{};
                Render.Lower_Row_Flags[first_column - 1] = 0;
            }
        }
        Render.Pixel_Counter = 0;
        start_line(y);
        for (int x = first_column; x < last_column; ++x) {
            check_stop();
            ++Statistics.Pixels_Calculated;
            if (Options.Track_Pixels == 1) {
                ++Render.Pixel_Counter;
                print_pixel_count(y);
            }
            Colour colour;
            trace_sample(colour, x, y);
            Render.Lower_Row[x] = colour;
            if (antialias) antialias_pixel(x, y, colour);
        }
        finish_line(y, rows);
    }

    // The last row is still waiting in Upper_Row.
    if (rows && first_row < last_row) rows(Render.Upper_Row.data(), last_row - 1);
}

void antialias_pixel(int x, int y, Colour& colour)
{
    const double threshold = Frame.Colour_Threshold;
    auto& lower = Render.Lower_Row;
    auto& upper = Render.Upper_Row;
    auto& lower_flags = Render.Lower_Row_Flags;
    auto& upper_flags = Render.Upper_Row_Flags;

    lower_flags[x] = 0;
    bool need = false;
    if (x > 0 && colour_distance(lower[x - 1], lower[x]) >= threshold) {
        need = true;
        if (lower_flags[x - 1] == 0) {
            supersample_pixel(lower[x - 1], x - 1, y);
            lower_flags[x - 1] = 1;
            ++Render.Line_Supersamples;
        }
    }
    if (y != Options.First_Row - 1 && colour_distance(upper[x], lower[x]) >= threshold) {
        need = true;
        if (upper_flags[x] == 0) {
            supersample_pixel(upper[x], x, y - 1);
            upper_flags[x] = 1;
            ++Render.Line_Supersamples;
        }
    }
    if (need) {
        supersample_pixel(lower[x], x, y);
        lower_flags[x] = 1;
        colour = lower[x];
        ++Render.Line_Supersamples;
    }
}

void supersample_pixel(Colour& colour, int x, int y)
{
    ++Statistics.Pixels_Supersampled;
    colour = Colour{};
    const int n = static_cast<int>(Options.Supersample_Depth);
    if (n <= 1) {
        trace_sample(colour, x, y);
        return;
    }

    // An n x n grid of cells d wide centred on the pixel's point: odd n puts a sample on
    // the point itself (offsets i / n), even n straddles it (offsets i / 2n, i odd).
    const double d = 1.0 / n;
    const double half = d * 0.5;
    const int step = (n % 2 == 1) ? 1 : 2;
    const int h = (n % 2 == 1) ? (n - 1) / 2 : n - 1;
    const double weight = 1.0 / (n * n);
    const bool jitter = (Options.Option_Flags & OPT_JITTER) != 0;
    int k = FIRST_JITTER_INDEX;

    for (int i = -h; i <= h; i += step) {
        for (int j = -h; j <= h; j += step) {
            double jx = 0.0;
            double jy = 0.0;
            if (jitter) {
                jx = jitter_fraction(x, y, k) * d - half;
                ++k;
                jy = jitter_fraction(x, y, k) * d - half;
                ++k;
            }
            jx *= Options.Jitter_Amount;
            jy *= Options.Jitter_Amount;
            Colour sample;
            trace_sample(sample, x + jx + i * d / step, y + jy + j * d / step);
            scale_colour(sample, sample, weight);
            add_colour(colour, colour, sample);
        }
    }
}

void read_partial_image(Output_File_Handle& file)
{
    // Where the whole rows end in the file; the rows of every format that continues
    // follow each other in the one file.
    long whole_rows_end = std::ftell(file.File);
    bool any_row = false;
    int line_number = 0;
    int last_line = 0;
    int result;
    while ((result = file.read_line(Render.Upper_Row.data(), line_number)) == 1) {
        any_row = true;
        last_line = line_number;
        whole_rows_end = std::ftell(file.File);
    }
    // Rows are numbered from the start of the file, which begins at its y origin: a
    // file without a whole row resumes at that origin, whatever this run's options say.
    Options.First_Row = file.Y_Origin + (any_row ? last_line + 1 : 0);

    const std::string name = file.File_Name;
    file.close();
    if (result != 0) {
        std::fprintf(Streams.Error, "Error reading aborted data file\n");
        // Cut the partial row off, so that the rows traced from here are appended
        // right after the last whole row and the file ends complete.
        std::error_code error;
        if (whole_rows_end < 0) fail_reopening();
        std::filesystem::resize_file(name, static_cast<std::uintmax_t>(whole_rows_end), error);
        if (error) fail_reopening();
    }
    if (file.open(name, Frame.Image_Width, Frame.Image_Height, Options.Output_Buffer_Size, OUTPUT_MODE_APPEND) != 1)
        fail_reopening();
}

}  // namespace zorvex
