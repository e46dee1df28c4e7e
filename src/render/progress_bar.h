// The progress bar of a render on a terminal: one line on the error stream, redrawn at
// most ten times a second, erased at the end. Only the main thread draws it.
#pragma once

#include "render/render_settings.h"

namespace zorvex {

// Shows the bar from now on when the error stream is a terminal, +V is off and -MP was
// not given; else nothing of this file writes anything.
void start_progress_bar(const Render_Settings& settings);
// A row was finished: redraws the bar when a tenth of a second has passed since the last
// drawing (percentage, rows done of rows, time taken and left, rays per second).
void progress_bar_row_done();
// The render is complete: erases the bar and, when it was shown, writes the line
// "Rendered WxH in S s (R rays/s)".
void end_progress_bar(double seconds);
// Erases the bar when it is shown (a stop or an error ends the render).
void erase_progress_bar();

}  // namespace zorvex
