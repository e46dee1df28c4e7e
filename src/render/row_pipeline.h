// Rows traced on several threads, handed to the row sink in order.
#pragma once

#include "render/render_loop.h"

namespace zorvex {

// The body of render_image once lighting's state is prepared: traces rows First_Row to
// Last_Row - 1 on `threads` tracing threads while this thread runs the antialiasing
// decisions, the progress lines and the row sink, in row order.
//
// The work items, the same for every thread count: the centre samples of one row (its
// pixels left to right, starting with empty shadow caches), and the supersamples of one
// pixel (empty shadow caches, their own random stream). Tracing threads take the next
// item from the rows in flight (a few per thread); with antialiasing they also
// supersample, ahead of the decisions, every pixel whose centre differs from a
// neighbour's centre by the threshold, or from the supersample left of it or above it.
// The decision scan then runs in pixel order here as a one-thread render would, taking
// those supersamples and tracing on the spot the rare ones it needs that were not
// foreseen; only the counters of the supersamples it uses are added to Statistics, so
// the report, like the image, does not depend on the threads.
void render_rows(int threads, const Row_Sink& rows, const Resume_Row* resume_from,
                 const Resume_Sink& resume_rows);

}  // namespace zorvex
