// Key polling and reading without echo. Without a terminal there is never a key.
// The keyboard is present when stdin is a terminal and /dev/tty opens; the terminal is
// switched to non-canonical, no-echo input at the first poll and restored at the end of
// the run or when a signal (SIGHUP here, SIGINT and SIGTERM through stop_signals.h) ends it.
#pragma once

namespace zorvex {

// True when a key is waiting; never blocks.
bool key_waiting();
// Reads one key without echo and discards it; returns at once when there is no terminal.
void read_key();
// Waits for one key when a keyboard is present; returns at once otherwise.
void wait_for_key();
// The +P pause at the end of a run: waits for a key or a SIGINT or SIGTERM (which then
// ends only the pause) when a keyboard is present; returns at once otherwise.
void pause_until_key_or_signal();
// Gives the terminal back its own mode (line input with echo) if polling changed it.
void restore_keyboard();
// The same from a signal handler: only the async-signal-safe tcsetattr.
void restore_terminal_from_signal();

// check_stop looks at the terminal at most once in this many milliseconds.
constexpr int KEY_POLL_INTERVAL_MS = 5;

// Early exit: after SIGINT or SIGTERM while rendering (stop_signal_received), or with
// +X when a key is waiting (the key is read), the run ends with status 2
// (EXIT_STATUS_KEY_STOP); the driver then closes the output file and, when the stop
// came while rendering, prints the statistics. Between two looks at the terminal a call
// costs one clock reading; the render loop calls it at least every KEY_POLL_INTERVAL_MS
// while it waits for rows, so a key stops the run that long after it was pressed (and
// the tracing threads at their next pixel).
void check_stop();

}  // namespace zorvex
