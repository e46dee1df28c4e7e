// Rows traced on several threads, handed to the row sink in order.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "render/decision_scan.h"
#include "render/render_loop.h"

namespace zorvex {

// The body of render_image once lighting's state is prepared: traces the settings' rows
// first_row to last_row - 1 on their tracing threads while this thread runs the
// antialiasing decisions, the progress lines and the row sink, in row order.
//
// The work items, the same for every thread count: the centre samples of one row (its
// pixels left to right, starting with empty shadow caches), and the supersamples of one
// pixel (empty shadow caches, their own random stream). Tracing threads take the next
// item from the rows in flight (16 per thread); with antialiasing they also
// supersample, ahead of the decisions, every pixel whose centre differs from a
// neighbour's centre by the threshold, or from the supersample left of it or above it.
// The decision scan then runs in pixel order here as a one-thread render would, taking
// those supersamples and tracing on the spot the rare ones it needs that were not
// foreseen; only the counters of the supersamples it uses are added to Statistics, so
// the report, like the image, does not depend on the threads.
void render_rows(const Render_Settings& settings, const Row_Sink& rows, const Resume_Row* resume_from,
                 const Resume_Sink& resume_rows);

// What a band traces of one of its rows: the centre samples (the image width + 1 entries,
// black outside the traced columns) with their counters, and with antialiasing the
// supersamples the tracing threads foresaw for the row, by column, left to right.
struct Band_Row {
    int line_number = 0;
    std::vector<Colour> centres;
    Statistics_Record centre_counters;
    std::vector<std::pair<int, Supersample>> supersamples;
};

// Receives each row of a band, in row order, on the thread that called render_band_rows.
using Band_Row_Sink = std::function<void(const Band_Row& row)>;

// The rows of a band, first_row to last_row - 1 of the settings' rows, on the settings'
// tracing threads, without the decision scan; lighting's render state must be prepared
// (init_shading_state with the same settings). With antialiasing the row above the band
// and the row below it (within the settings' rows) are traced too, so that the band's
// rows foresee their supersamples from the same neighbours as in one whole render; the
// band that starts at the settings' first_row also hands on the row above it, the upper
// neighbour the whole render traces.
void render_band_rows(const Render_Settings& settings, int first_row, int last_row,
                      const Band_Row_Sink& rows);

}  // namespace zorvex
