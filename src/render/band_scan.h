// The decision scan of a whole image over rows that bands traced.
#pragma once

#include <functional>

#include "render/render_loop.h"
#include "render/row_pipeline.h"

namespace zorvex {

// Fills row with the band row y; rows are asked for in order, from the area's first
// traced row (the row above the first row with antialiasing) to the last row - 1.
using Band_Row_Source = std::function<void(Band_Row& row, int y)>;

// The supersamples the scan needed that no band had foreseen, traced here.
struct Unforeseen_Supersamples {
    long count = 0;
    double seconds = 0.0;
};

// Makes the antialiasing decisions of a one-process render of the settings' rows in pixel
// order over the band rows, adding to Statistics exactly what that render counts (every
// row's centres and the supersamples the decisions use), and hands each final row to
// rows in order. Lighting's render state must be prepared (init_shading_state with the
// same settings).
Unforeseen_Supersamples scan_band_rows(const Render_Settings& settings, const Band_Row_Source& read_row,
                                       const Row_Sink& rows);

}  // namespace zorvex
