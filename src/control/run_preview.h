// The live preview (+D) in a run: where the driver starts it, hands it the rows and ends it.
#pragma once

#include "render/render_loop.h"

namespace zorvex {

// Starts the preview on the options' address and port, before the options line.
void start_run_preview();
// The render's row sink with the preview beside it: each row goes to file_rows first,
// then to the page. Answers file_rows itself when there is no preview.
Row_Sink with_preview(Row_Sink file_rows, const Render_Settings& settings);
// The run ended with this exit status: the page is told how (with the report, when the
// render was done or stopped); with +P it stays served until a key or a signal. Then the
// server stops.
void end_preview(int status);

}  // namespace zorvex
