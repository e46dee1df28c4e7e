/*
 * Decides which pixels are supersampled by comparing each with its left and upper neighbours as
 * the scan moves right. make_render_area fixes the rows and columns first; scan then updates
 * colours and flags in both rows in place, so a later comparison sees an earlier supersample.
 * Tracing is left to the callback, and the functions here supply samples that carry their own
 * counters.
 */
#include "render/decision_scan.h"

#include <algorithm>

#include "platform/keyboard.h"
#include "render/progress_lines.h"
#include "render/render_loop.h"

namespace zorvex {

Render_Area make_render_area(const Render_Settings& settings, const Resume_Row* resume_from)
{
    Render_Area area{};
    area.settings = &settings;
    area.antialias = settings.antialias;
    area.resumed = area.antialias && resume_from != nullptr;
    area.first_row = settings.first_row;
    // With antialiasing the row above the first one is traced too, as its upper
    // neighbour; it is never written (it may be row -1, above the image).
    area.first_traced_row = area.antialias && !area.resumed ? area.first_row - 1 : area.first_row;
    area.last_row = settings.last_row;
    // The rows hold the image width + 1 entries; never trace a column outside them.
    const int width = std::max(settings.image_width, 0);
    // An image width of 320 gives 321 entries and keeps traced columns within 0 to 319; a first
    // column at or past the last one leaves none to trace.
    area.first_column = std::clamp(settings.first_column, 0, width);
    area.last_column = std::min(settings.last_column, width);
    area.entries = static_cast<std::size_t>(width) + 1;
    area.threshold = settings.threshold;
    return area;
}

Supersample traced_supersample(int x, int y)
{
    Supersample result;
    result.counters = counted([&] { supersample_pixel(result.colour, x, y); });
    return result;
}

Supersample stoppable_supersample(int x, int y)
{
    check_stop();
    const Supersample result = traced_supersample(x, y);
    check_stop();
    return result;
}

int Decision_Scan::scan(Scan_Row& upper, Scan_Row& lower)
{
    const int y = lower.line_number;
    int supersampled = 0;
    auto supersample_entry = [&](Scan_Row& row, int x) {
        const auto i = static_cast<std::size_t>(x);
        row.colours[i] = supersample_of_(row.line_number, x);
        row.flags[i] = 1;
        ++supersampled;
    };
    for (int x = area_.first_column; x < area_.last_column; ++x) {
        const auto i = static_cast<std::size_t>(x);
        if (area_.settings->track_pixels) print_pixel_count(*area_.settings, y, x - area_.first_column + 1);
        lower.flags[i] = 0;
        bool need = false;
        if (x > 0 && area_.differ(lower.colours[i - 1], lower.colours[i])) {
            need = true;
            // The flag keeps an entry from being supersampled twice, once as its own pixel and
            // again as a neighbour.
            if (lower.flags[i - 1] == 0) supersample_entry(lower, x - 1);
        }
        if (area_.has_upper(y) && area_.differ(upper.colours[i], lower.colours[i])) {
            need = true;
            if (upper.flags[i] == 0) supersample_entry(upper, x);
        }
        // Done last, so that both comparisons above use this pixel's centre colour and not its
        // supersample.
        if (need) supersample_entry(lower, x);
    }
    return supersampled;
}

}  // namespace zorvex
