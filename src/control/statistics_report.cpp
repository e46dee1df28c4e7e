/*
 * Draws the start-up banner and the closing report as a double-ruled panel of fixed width. Text is
 * formatted first, then cut or padded to the panel's width, bordered, and written out as one line
 * beside a mask telling drawing bytes from ordinary text. The figures come from the global
 * statistics, options and run records. Writing a report can also fix the run's elapsed time, so a
 * second report shows the same time as the first.
 */
#include "control/statistics_report.h"

#include <chrono>
#include <cstdarg>
#include <string>
#include <utility>

#include "base/option_record.h"
#include "base/report_streams.h"
#include "base/statistics.h"
#include "control/driver.h"
#include "platform/terminal.h"
#include "render/frame.h"
#include "scene/object_kinds.h"

namespace zorvex {

namespace {

// The width between the borders; with one border byte on each side a panel line is 74 bytes before
// any translation.
constexpr std::size_t PANEL_TEXT_WIDTH = 72;

// The panel's drawing characters as code page 437 bytes.
constexpr unsigned char UPPER_LEFT = 0xC9;
constexpr unsigned char UPPER_RIGHT = 0xBB;
constexpr unsigned char LOWER_LEFT = 0xC8;
constexpr unsigned char LOWER_RIGHT = 0xBC;
constexpr unsigned char DOUBLE_HORIZONTAL = 0xCD;
constexpr unsigned char DOUBLE_VERTICAL = 0xBA;
constexpr unsigned char SINGLE_HORIZONTAL = 0xC4;
constexpr unsigned char ARROW = 0xAF;

// Answers null for a byte that is no drawing character, which tells the caller to write the byte
// as it is.
const char* utf8_form(unsigned char c)
{
    switch (c) {
        case UPPER_LEFT:
            return "\u2554";
        case UPPER_RIGHT:
            return "\u2557";
        case LOWER_LEFT:
            return "\u255A";
        case LOWER_RIGHT:
            return "\u255D";
        case DOUBLE_HORIZONTAL:
            return "\u2550";
        case DOUBLE_VERTICAL:
            return "\u2551";
        case SINGLE_HORIZONTAL:
            return "\u2500";
        case ARROW:
            return "\u00BB";
        default:
            return nullptr;
    }
}

// Writes a panel line already padded to its 74 columns. Drawing characters stay code
// page 437 bytes, except under a UTF-8 locale, where they become the same glyphs in
// UTF-8. Only the positions marked as drawing are translated, never the user's text.
// The line goes out in one write: the error stream is unbuffered, and a write per
// character made the banner alone a thousand system calls.
void write_panel_line(std::FILE* stream, const std::string& line, const std::string& drawing)
{
    const bool utf8 = text_is_utf8();
    std::string text;
    // The longest glyph takes three bytes in UTF-8, so this holds the worst case and the newline
    // without growing.
    text.reserve(line.size() * 3 + 1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        // The mask is asked before the table: a 0xC9 byte in a file name is text and stays as it
        // is, while the same byte in a corner becomes a glyph.
        const char* glyph = (utf8 && drawing[i]) ? utf8_form(c) : nullptr;
        if (glyph)
            text += glyph;
        else
            text += static_cast<char>(c);
    }
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Fills the whole line with the middle character, then overwrites both ends. Each byte is drawing,
// so the mask is all ones.
void print_rule(std::FILE* stream, unsigned char left, unsigned char middle, unsigned char right)
{
    std::string line(PANEL_TEXT_WIDTH + 2, static_cast<char>(middle));
    line.front() = static_cast<char>(left);
    line.back() = static_cast<char>(right);
    write_panel_line(stream, line, std::string(line.size(), 1));
}

void print_top_rule(std::FILE* stream)
{
    print_rule(stream, UPPER_LEFT, DOUBLE_HORIZONTAL, UPPER_RIGHT);
}
void print_separator(std::FILE* stream)
{
    print_rule(stream, DOUBLE_VERTICAL, SINGLE_HORIZONTAL, DOUBLE_VERTICAL);
}
void print_bottom_rule(std::FILE* stream)
{
    print_rule(stream, LOWER_LEFT, DOUBLE_HORIZONTAL, LOWER_RIGHT);
}

// The text cut after 72 characters and padded with spaces, between the two borders.
// With text_is_drawing the text's own drawing bytes are translated as well.
void print_framed_text(std::FILE* stream, std::string text, bool text_is_drawing)
{
    // One resize does both jobs: a longer text loses its tail, a shorter one gains spaces. A text
    // of 80 bytes keeps its first 72; one of 10 gets 62 spaces.
    text.resize(PANEL_TEXT_WIDTH, ' ');
    const std::string line = static_cast<char>(DOUBLE_VERTICAL) + text + static_cast<char>(DOUBLE_VERTICAL);
    std::string drawing(line.size(), text_is_drawing ? 1 : 0);
    drawing.front() = 1;
    drawing.back() = 1;
    write_panel_line(stream, line, drawing);
}

// Formats in two passes, the first only to measure, so a text of any length fits before the panel
// cuts it. An empty result or a formatting error gives an empty string, which the panel shows as a
// blank row.
[[gnu::format(printf, 1, 0)]] std::string format_text(const char* format, va_list args)
{
    va_list copy;
    // The measuring pass uses up the list it is given, so it works on a copy and leaves args for
    // the second pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return std::string();
    // The extra byte is room for the terminating null, dropped again by the resize below.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void print_title(std::FILE* stream)
{
    print_framed(stream, "  Zorvex Raytracer Ver %s%s", "2.2", ".ibmbc");
}

// "  Sphere       %10ld  %10ld  %10.2f" and its like: the kind's name in 13 columns.
void print_test_line(std::FILE* stream, const char* kind, long tests, long succeeded)
{
    // A kind that was never tested gets no line, which also keeps the division below from dividing
    // by zero.
    if (tests == 0) return;
    // Converted before dividing, as whole numbers would lose the fraction: 50 hits in 200 tests
    // give 25.00.
    const double percentage = static_cast<double>(succeeded) / static_cast<double>(tests) * 100.0;
    print_framed(stream, "  %-13s%10ld  %10ld  %10.2f", kind, tests, succeeded, percentage);
}

// "  Reflected Rays          :  %10ld" and its like: the name in 24 columns.
void print_count(std::FILE* stream, const char* name, long count)
{
    print_framed(stream, "  %-24s:  %10ld", name, count);
}

void print_nonzero_count(std::FILE* stream, const char* name, long count)
{
    if (count != 0) print_count(stream, name, count);
}

// Prints the time with a separator of its own above it. The value is stored in Run when it was
// still zero, so later calls reuse it.
void print_rendering_time(std::FILE* stream)
{
    // A report on early exit takes the time up to now, once the render has started.
    if (Run.Elapsed_Seconds == 0.0 && Run.Start_Time != std::chrono::steady_clock::time_point{})
        Run.Elapsed_Seconds = seconds_since_start();
    const double seconds = Run.Elapsed_Seconds;
    // Still zero means the render never started, and both the separator and the line are left out.
    if (seconds == 0.0) return;
    // For 3725.5 seconds this gives 1 hour, then 125.5 / 60 cut to 2 minutes, and 5.50 seconds
    // left over.
    const long hours = static_cast<long>(seconds) / 3600;
    const int minutes = static_cast<int>((seconds - static_cast<double>(hours) * 3600.0) / 60.0);
    const double rest = seconds - static_cast<double>(hours) * 3600.0 - minutes * 60.0;
    print_separator(stream);
    print_framed(stream, "  Rendering Time          :   %5ld hours %2d minutes %4.2f seconds", hours, minutes,
                 rest);
}

}  // namespace

void write_report(std::FILE* stream)
{
    const Statistics_Record& s = Statistics;
    std::fputs("\n", stream);
    print_top_rule(stream);
    print_title(stream);
    print_separator(stream);

    print_framed(stream, "  %s statistics", Options.Input_File_Name.c_str());
    // Widened before multiplying, so that where long is wider than int a large image does not
    // overflow the product.
    const long pixels = static_cast<long>(Options.Image_Width) * static_cast<long>(Options.Image_Height);
    // Fewer pixels than the full image holds means that only some rows or columns were rendered,
    // or the run stopped early.
    if (s.Pixels_Calculated < pixels) print_framed(stream, "  Partial Image Rendered");
    print_separator(stream);

    print_framed(stream, " Image Resolution %d pixels wide x %d pixels high", Options.Image_Width,
                 Options.Image_Height);
    print_framed(stream, " # Rays Calculated     :  %10ld", s.Rays_Calculated);
    print_framed(stream, " # Pixels Calculated   :  %10ld", s.Pixels_Calculated);
    print_framed(stream, " # Pixels Supersampled :  %10ld", s.Pixels_Supersampled);
    print_separator(stream);

    // Octal 257 is 0xAF, the ARROW byte; passing true lets it be translated under a UTF-8 locale.
    print_framed_text(stream, "   Ray -\257 Shape Intersection Tests", true);
    print_framed(stream, "   Type             Tests    Succeeded   Percentage");
    print_separator(stream);

    // The object kinds' lines in the kinds table's order, then the bounds and clips.
    for (const Object_Kind& kind : object_kinds()) {
        // A kind without a report name is skipped. The counters are reached through member
        // pointers in the kinds table, so a kind with a name needs both of them set.
        if (kind.report_name != nullptr)
            print_test_line(stream, kind.report_name, s.*kind.tests, s.*kind.succeeded);
    }
    print_test_line(stream, "Bounds", s.Bounds_Tests, s.Bounds_Tests_Succeeded);
    print_test_line(stream, "Clips", s.Clips_Tests, s.Clips_Tests_Succeeded);

    print_separator(stream);
    print_nonzero_count(stream, "Calls to Noise Routine", s.Calls_To_Noise);
    print_nonzero_count(stream, "Calls to DNoise Routine", s.Calls_To_DNoise);

    print_separator(stream);
    // These three stand or fall together: once there were shadow tests, zero cache hits are still
    // worth a line.
    if (s.Shadow_Ray_Tests != 0) {
        print_count(stream, "Shadow Ray Tests", s.Shadow_Ray_Tests);
        print_count(stream, "Shadow Cache Hits", s.Shadow_Cache_Hits);
        print_count(stream, "Blocking Objects Found", s.Shadow_Rays_Succeeded);
    }
    print_nonzero_count(stream, "Reflected Rays", s.Reflected_Rays_Traced);
    print_nonzero_count(stream, "Refracted Rays", s.Refracted_Rays_Traced);
    print_nonzero_count(stream, "Transmitted Rays", s.Transmitted_Rays_Traced);
    print_nonzero_count(stream, "I-Stack overflows", s.Istack_Overflows);

    print_rendering_time(stream);
    print_bottom_rule(stream);
}

namespace {

// Each entry is one panel row, so it must stay within 72 characters or its end is cut.
constexpr const char* BANNER_NOTICE[] = {
    "  Copyright the Zorvex authors.",
    "",
    "  This program is written and kept up by the Zorvex authors and all",
    "  who send in their changes. It is free to use, copy and share,",
    "  provided it is passed on whole, with its sources, and not sold.",
    "",
    "  Scenes and images made with it belong to the people who make them.",
    "",
    "  Questions, reports of faults and new scenes are welcome; see the",
    "  README that comes with the program.",
};

}  // namespace

void print_framed(std::FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Formatted in full before the cut, so the width limit applies to the finished text and not to
    // the format.
    std::string text = format_text(format, args);
    va_end(args);
    print_framed_text(stream, std::move(text), false);
}

void show_banner()
{
    std::FILE* stream = Streams.Error;
    std::fputs(" \n", stream);
    print_top_rule(stream);
    print_title(stream);
    print_framed(stream, "%s", "");
    // The notice goes in as an argument, not as the format, so a percent sign in it would print as
    // itself.
    for (const char* line : BANNER_NOTICE) print_framed(stream, "%s", line);
    print_bottom_rule(stream);
    std::fflush(stream);
}

void report_statistics()
{
    if (!(Options.Option_Flags & OPT_STATUS_FILE)) {
        write_report(Streams.Output);
        std::fflush(Streams.Output);
        return;
    }
    std::FILE* status = std::fopen(Options.Status_File_Name.c_str(), "w+");
    // When the status file cannot be opened the report is skipped, with no fallback to the output
    // stream.
    if (!status) return;
    write_report(status);
    std::fclose(status);
}

}  // namespace zorvex
