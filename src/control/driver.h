// The main sequence of a run.
#pragma once

#include "control/run_output.h"

namespace zorvex {

// Runs the whole program and answers its exit status. Every way the run ends comes
// back here: the output file is closed (after a key stop while rendering, followed by
// the statistics), stdout and stderr are flushed and the keyboard is restored.
int run_program(int argc, char** argv);

// Builds the bounding hierarchy over the parsed frame, kept for the rays only when it made
// at least Bounding_Threshold references (objects and composite nodes together); a build
// that runs out of memory ends the run with its message.
void build_bounding_hierarchy();

}  // namespace zorvex
