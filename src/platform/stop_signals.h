// Ctrl-C and kill: SIGINT and SIGTERM stop a render as the early-exit key does.
#pragma once

namespace zorvex {

// Installs the handler of SIGINT and SIGTERM for the rest of the process: main does so
// first of all, so that no signal finds the default action in place. Outside rendering
// a signal ends the process at once with status 2 (EXIT_STATUS_KEY_STOP), the terminal
// given back its mode. While rendering (or merging) the first signal only asks the run
// to stop: check_stop then ends the run with status 2 as a key press does, after the
// final rows reach the file and the partial report is printed; a second signal ends
// the process at once.
void install_stop_signals();
// Rendering starts (true) or is over (false).
void set_render_phase(bool rendering);
// True once a signal asked the render to stop. Cheap (one atomic load) and safe on any
// thread, so long loops inside a pixel may look at it too.
bool stop_signal_received();

}  // namespace zorvex
