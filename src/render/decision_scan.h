// The antialiasing decisions in pixel order, and the rows and supersamples they read.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "base/colour.h"
#include "base/statistics.h"
#include "imagefile/resume_record.h"
#include "render/render_settings.h"

namespace zorvex {

// Which rows and columns are traced, and how.
struct Render_Area {
    const Render_Settings* settings;  // the settings it was made from
    int first_traced_row;             // first_row, or the row above it with antialiasing
    int first_row;                    // the first row written
    int last_row;                     // exclusive
    int first_column;
    int last_column;      // exclusive
    std::size_t entries;  // the image width + 1
    bool antialias;
    double threshold;
    bool resumed;  // the row above first_row comes from a resume row, not traced

    // Whether row y is compared with the row above it.
    bool has_upper(int y) const { return y > first_traced_row || (y == first_traced_row && resumed); }
    bool differ(const Colour& a, const Colour& b) const { return colour_distance(a, b) >= threshold; }
};

// The area of the settings' rows and columns; resume_from, when given, is the row above
// first_row of a continued antialiased render.
Render_Area make_render_area(const Render_Settings& settings, const Resume_Row* resume_from);

// The counters of one work item, traced on this thread: Statistics is cleared before and
// restored after, so that the item's counters can be added only when they are used.
template <typename Work>
Statistics_Record counted(Work&& work)
{
    Statistics_Record saved = Statistics;
    Statistics = Statistics_Record{};
    work();
    Statistics_Record item = Statistics;
    Statistics = saved;
    return item;
}

// One pixel's supersample and the counters of the work that traced it.
struct Supersample {
    Colour colour;
    Statistics_Record counters;
};

// Traces the supersample of pixel (x, y) on this thread, counting into the result only.
Supersample traced_supersample(int x, int y);
// The same on the main thread, with check_stop before and after: a key or a signal
// stops the decision scan (the last row's too) between two supersamples, and one
// traced while a stop was asked for is never used.
Supersample stoppable_supersample(int x, int y);

// A row of the decision scan: colours (supersampled where flagged) and flags.
struct Scan_Row {
    int line_number = 0;
    std::vector<Colour> colours;
    std::vector<unsigned char> flags;
};

// Answers the supersample of entry x of row y, its counters added to Statistics.
using Supersample_Source = std::function<Colour(int y, int x)>;

// The antialiasing decisions in pixel order, as one thread makes them: each pixel is
// compared with its left neighbour and the pixel above, a neighbour already
// supersampled with its supersampled value.
class Decision_Scan {
   public:
    Decision_Scan(const Render_Area& area, Supersample_Source supersample_of)
        : area_(area), supersample_of_(std::move(supersample_of))
    {
    }

    // Scans the lower row below upper (unused when the row has no upper neighbour);
    // answers the supersamples made.
    int scan(Scan_Row& upper, Scan_Row& lower);

   private:
    const Render_Area& area_;
    Supersample_Source supersample_of_;
};

}  // namespace zorvex
