// The scene-level statements other than objects and the camera: declare, default, fog,
// background and the limits.
#pragma once

namespace zorvex {

// Each reads its statement after the keyword.
void read_declare_statement();
void read_default_statement();
void read_fog_statement();
void read_background_statement();
void read_max_intersections_statement();
void read_max_trace_level_statement();
void read_version_statement();

}  // namespace zorvex
