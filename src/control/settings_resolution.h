// The render settings of a run, resolved from the options and the parsed frame.
#pragma once

#include "render/render_settings.h"

namespace zorvex {

// The settings the render reads, from Options and the frame as they stand: call it once
// the scene is parsed, the bounding hierarchy built and the output file prepared (a
// continued render's rows, and its image size, come from the file). Prints nothing; the
// render warns when the scene's max_trace_level was lowered (init_shading_state).
Render_Settings resolve_render_settings();
// The threads that trace rows and build the hierarchy: +MT's number, or every CPU this
// process may use (+MT0).
int resolved_thread_count();

}  // namespace zorvex
