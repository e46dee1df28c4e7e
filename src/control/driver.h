// The main sequence of a run.
#pragma once

#include "control/run_output.h"

namespace zorvex {

// Runs the whole program and answers its exit status. Every way the run ends comes
// back here: the output file is closed (after a key stop while rendering, followed by
// the statistics), stdout and stderr are flushed and the keyboard is restored.
int run_program(int argc, char** argv);

// Ends the process with the status run_program answered. Every output stream is flushed
// and the scene is not freed object by object: the process's memory goes back whole,
// which for millions of objects saves a good part of a second after the image is
// written. A sanitizer build (ZORVEX_FREE_AT_EXIT) ends through exit() instead,
// freeing everything first, so that the sanitizer's checks at the end still run (the
// leak check finds what a run forgot to free).
[[noreturn]] void leave_process(int status);

// Builds the bounding hierarchy over the parsed frame, kept for the rays only when it made
// at least Bounding_Threshold references (objects and composite nodes together); a build
// that runs out of memory ends the run with its message.
void build_bounding_hierarchy();

}  // namespace zorvex
