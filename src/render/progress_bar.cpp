/*
 * Keeps one line of the error stream up to date in place, returning to its start with a carriage
 * return and clearing the rest with an escape sequence. start_progress_bar resets the shared
 * Progress_Bar record and decides whether the bar is shown; each finished row is then counted and
 * may trigger draw, until the bar is ended or erased. The later calls do nothing while Shown is
 * false, so callers need not ask first.
 */
#include "render/progress_bar.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "base/report_streams.h"
#include "base/statistics.h"

namespace zorvex {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds REDRAW_INTERVAL{100};
constexpr int BAR_WIDTH = 24;

// The bar's state, written by the main thread only.
struct Progress_Bar_Record {
    bool Shown = false;
    int Width = 0;
    int Height = 0;
    int Rows = 0;  // the rows this render traces
    int Rows_Done = 0;
    Clock::time_point Start;
    Clock::time_point Next_Draw;
};

Progress_Bar_Record Progress_Bar;

bool error_stream_is_terminal()
{
    // A stream without a file descriptor gives -1 here and counts as no terminal.
    const int fd = fileno(Streams.Error);
    return fd >= 0 && isatty(fd);
}

// "1:05" or "1:02:05".
std::string clock_text(double seconds)
{
    // Rounds to the nearest second, so 65.4 becomes "1:05"; a negative time shows as "0:00".
    const long whole = seconds < 0.0 ? 0 : static_cast<long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

double rays_per_second(double seconds)
{
    return seconds > 0.0 ? static_cast<double>(Statistics.Rays_Calculated) / seconds : 0.0;
}

void draw()
{
    const Progress_Bar_Record& bar = Progress_Bar;
    const double fraction = bar.Rows > 0 ? static_cast<double>(bar.Rows_Done) / bar.Rows : 1.0;
    const double seconds = std::chrono::duration<double>(Clock::now() - bar.Start).count();
    // Cut off rather than rounded, so the last cell fills only at the end: 47 of 48 rows give
    // 23.5, drawn as 23 cells.
    const int filled = static_cast<int>(fraction * BAR_WIDTH);
    // Assumes that the remaining rows take as long as the finished ones: 30 s for a quarter of
    // them leaves 30 * 0.75 / 0.25 = 90 s. Without a finished row there is nothing to divide by.
    const std::string left = bar.Rows_Done > 0 ? clock_text(seconds * (1.0 - fraction) / fraction) : "-:--";
    std::fprintf(Streams.Error, "\r[%s%s] %3d%%  row %d of %d  %s taken  %s left  %.0f rays/s\033[K",
                 std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(BAR_WIDTH - filled), '-').c_str(),
                 static_cast<int>(fraction * 100.0), bar.Rows_Done, bar.Rows, clock_text(seconds).c_str(),
                 left.c_str(), rays_per_second(seconds));
    std::fflush(Streams.Error);
}

}  // namespace

void start_progress_bar(const Render_Settings& settings)
{
    Progress_Bar = Progress_Bar_Record{};
    if (settings.verbose || !settings.progress_bar || !error_stream_is_terminal()) return;
    Progress_Bar.Shown = true;
    Progress_Bar.Width = settings.image_width;
    Progress_Bar.Height = settings.image_height;
    Progress_Bar.Rows = settings.last_row - settings.first_row;
    Progress_Bar.Start = Clock::now();
    // Already due, so the first finished row draws at once.
    Progress_Bar.Next_Draw = Progress_Bar.Start;
}

void progress_bar_row_done()
{
    if (!Progress_Bar.Shown) return;
    // Counted before the time check, so rows that cause no drawing still show up in the next one.
    ++Progress_Bar.Rows_Done;
    const Clock::time_point now = Clock::now();
    if (now < Progress_Bar.Next_Draw) return;
    // Measured from this drawing, not from the time it was due, so a slow row is not followed by a
    // burst of redraws.
    Progress_Bar.Next_Draw = now + REDRAW_INTERVAL;
    draw();
}

void end_progress_bar(double seconds)
{
    if (!Progress_Bar.Shown) return;
    // This clears Shown but keeps the size, which the closing line still prints.
    erase_progress_bar();
    std::fprintf(Streams.Error, "Rendered %dx%d in %.2f s (%.0f rays/s)\n", Progress_Bar.Width,
                 Progress_Bar.Height, seconds, rays_per_second(seconds));
}

void erase_progress_bar()
{
    if (!Progress_Bar.Shown) return;
    Progress_Bar.Shown = false;
    std::fputs("\r\033[K", Streams.Error);
    std::fflush(Streams.Error);
}

}  // namespace zorvex
