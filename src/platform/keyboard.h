// Key polling and reading without echo. Without a terminal there is never a key.
// The keyboard is present when stdin is a terminal and /dev/tty opens; the terminal is
// switched to non-canonical, no-echo input at the first poll and restored at the end of
// the run or when SIGINT, SIGTERM or SIGHUP stops it.
#pragma once

namespace zorvex {

// True when a key is waiting; never blocks.
bool key_waiting();
// Reads one key without echo and discards it; returns at once when there is no terminal.
void read_key();
// Waits for one key when a keyboard is present; returns at once otherwise.
void wait_for_key();
// Gives the terminal back its own mode (line input with echo) if polling changed it.
void restore_keyboard();

// check_stop looks at the terminal at most once in this many milliseconds.
constexpr int KEY_POLL_INTERVAL_MS = 5;

// Early exit: with +X, a waiting key is read and the run ends with status 2
// (EXIT_STATUS_KEY_STOP); the driver then closes the output file and, when the stop
// came while rendering, prints the statistics. Between two looks at the terminal a call
// costs one clock reading, so the render loop calls it for every pixel; a key stops the
// run at most KEY_POLL_INTERVAL_MS (or one pixel, when pixels take longer) after it
// was pressed.
void check_stop();

}  // namespace zorvex
