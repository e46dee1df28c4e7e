// The main sequence of a run.
#pragma once

namespace zorvex {

// Runs the whole program and answers its exit status.
int run_program(int argc, char** argv);

}  // namespace zorvex
