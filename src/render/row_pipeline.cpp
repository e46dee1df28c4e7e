#include "render/row_pipeline.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/statistics.h"
#include "render/decision_scan.h"
#include "render/progress_lines.h"
#include "render/row_scheduler.h"

namespace zorvex {

namespace {

// The supersample of entry x of row y for the decision scan: foreseen by a tracing
// thread (read in its slot, not copied), or traced now; its counters are added to
// Statistics. A stop asked for while it was traced ends the run here, before the sample
// (perhaps cut short) is used.
Colour foreseen_or_traced(Row_Scheduler& pipeline, int y, int x)
{
    const Row_Slot* slot = pipeline.traced_row(y);
    const Supersample* foreseen = nullptr;
    if (slot != nullptr) foreseen = slot->foreseen.find(x);
    if (slot != nullptr && foreseen == nullptr) foreseen = slot->below_upper.find(x);
    if (foreseen != nullptr) {
        add_statistics(Statistics, foreseen->counters);
        return foreseen->colour;
    }
    const Supersample traced = stoppable_supersample(x, y);
    add_statistics(Statistics, traced.counters);
    return traced.colour;
}

void print_row_pixel_counts(const Render_Area& area, int y)
{
    if (!area.settings->track_pixels) return;
    for (int x = area.first_column; x < area.last_column; ++x)
        print_pixel_count(*area.settings, y, x - area.first_column + 1);
}

void render_plain_rows(const Render_Area& area, Row_Scheduler& pipeline, const Row_Sink& rows)
{
    for (int y = area.first_traced_row; y < area.last_row; ++y) {
        Row_Slot& slot = pipeline.wait_for_row(y);
        add_statistics(Statistics, slot.centre_counters);
        start_line(*area.settings, y);
        print_row_pixel_counts(area, y);
        if (rows) rows(slot.centre_colours.data(), y);
        finish_line(*area.settings, 0);
        pipeline.release(y);
    }
}

void render_antialiased_rows(const Render_Area& area, Row_Scheduler& pipeline, const Row_Sink& rows,
                             const Resume_Row* resume_from, const Resume_Sink& resume_rows)
{
    Decision_Scan decisions(area, [&pipeline](int y, int x) { return foreseen_or_traced(pipeline, y, x); });
    Scan_Row upper;
    Scan_Row lower;
    if (area.resumed) upper = {resume_from->line_number, resume_from->colours, resume_from->flags};
    Resume_Row before_scan;
    for (int y = area.first_traced_row; y < area.last_row; ++y) {
        Row_Slot& slot = pipeline.wait_for_row(y);
        add_statistics(Statistics, slot.centre_counters);
        lower.line_number = y;
        lower.colours = slot.centre_colours;
        lower.flags.assign(area.entries, 0);
        const bool writes_upper = area.has_upper(y) && y - 1 >= area.first_row;
        if (writes_upper && resume_rows) {
            // Member by member, so that the copies reuse the buffers of the row before.
            before_scan.line_number = y - 1;
            before_scan.colours = upper.colours;
            before_scan.flags = upper.flags;
        }
        start_line(*area.settings, y);
        const int supersampled = decisions.scan(upper, lower);
        pipeline.end_if_abandoned();  // the scan's own supersamples may have been cut short
        // The row above can no longer change: it is final.
        if (writes_upper) {
            if (rows) rows(upper.colours.data(), y - 1);
            if (resume_rows) resume_rows(before_scan);
        }
        finish_line(*area.settings, supersampled);
        pipeline.release(y - 1);
        std::swap(upper, lower);
    }
    // The last row is still waiting in upper.
    if (rows && area.first_row < area.last_row) rows(upper.colours.data(), area.last_row - 1);
}

// The band row of a slot: its centres and every supersample foreseen for it.
void collect_band_row(const Row_Slot& slot, Band_Row& row)
{
    row.line_number = slot.line_number;
    row.centres = slot.centre_colours;
    row.centre_counters = slot.centre_counters;
    row.supersamples.clear();
    for (int x = 0; x < static_cast<int>(slot.centre_colours.size()); ++x) {
        const Supersample* sample = slot.foreseen.find(x);
        if (sample == nullptr) sample = slot.below_upper.find(x);
        if (sample != nullptr) row.supersamples.emplace_back(x, *sample);
    }
}

}  // namespace

void render_band_rows(const Render_Settings& settings, int first_row, int last_row, const Band_Row_Sink& rows)
{
    if (first_row >= last_row) return;
    Render_Area area = make_render_area(settings, nullptr);
    const int first_handed_on = first_row == area.first_row ? area.first_traced_row : first_row;
    area.first_row = first_row;
    if (area.antialias) {
        area.first_traced_row = first_row - 1;
        area.last_row = std::min(last_row + 1, area.last_row);
    } else {
        area.first_traced_row = first_row;
        area.last_row = last_row;
    }
    Row_Scheduler pipeline(area, settings.threads);
    Band_Row row;
    for (int y = area.first_traced_row; y < last_row; ++y) {
        const Row_Slot& slot = pipeline.wait_for_row(y);
        if (y >= first_handed_on) {
            collect_band_row(slot, row);
            rows(row);
        }
        // The upper pass of row y read the slot of the row above until now.
        pipeline.release(y - 1);
    }
}

void render_rows(const Render_Settings& settings, const Row_Sink& rows, const Resume_Row* resume_from,
                 const Resume_Sink& resume_rows)
{
    const Render_Area area = make_render_area(settings, resume_from);
    if (area.first_traced_row >= area.last_row) return;
    Row_Scheduler pipeline(area, settings.threads);
    if (area.antialias)
        render_antialiased_rows(area, pipeline, rows, resume_from, resume_rows);
    else
        render_plain_rows(area, pipeline, rows);
}

}  // namespace zorvex
