// The per-row progress of a render: verbose lines, the +? pixel count, the status file.
#pragma once

#include "render/render_settings.h"

namespace zorvex {

// At the start of row y: the verbose "Res: ..." line and the status file's "Line %d.".
void start_line(const Render_Settings& settings, int y);
// The +? line: the row and the pixels done in it so far.
void print_pixel_count(const Render_Settings& settings, int y, int pixel_counter);
// At the end of row y: with antialiasing the row's supersample count, then the line end
// of the verbose style.
void finish_line(const Render_Settings& settings, int line_supersamples);

}  // namespace zorvex
