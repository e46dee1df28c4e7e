// Resetting every setting and counter at the start of a run.
#pragma once

namespace zorvex {

// Every option to its default; also clears the statistics counters and resets the frame
// (its image size and scene settings to their defaults).
void init_option_defaults();

}  // namespace zorvex
