// Ending the run from anywhere in the library without calling exit().
#pragma once

namespace zorvex {

constexpr int EXIT_STATUS_SUCCESS = 0;  // --help, --version
constexpr int EXIT_STATUS_ERROR = 1;
constexpr int EXIT_STATUS_KEY_STOP = 2;

// Thrown by end_run and caught only by the driver (run_program), which closes the output
// file, flushes stdout and stderr and returns the status. Library code never catches it.
struct Program_Exit {
    int status;
};

// Ends the run with the given status (1 for errors, 2 for early exit by key).
[[noreturn]] void end_run(int status);

}  // namespace zorvex
