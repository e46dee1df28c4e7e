// Key polling and reading without echo. Without a terminal there is never a key.
#pragma once

namespace zorvex {

// True when a key is waiting; never blocks.
bool key_waiting();
// Reads one key without echo and discards it; returns at once when there is no terminal.
void read_key();
// Waits for one key when a keyboard is present; returns at once otherwise.
void wait_for_key();

}  // namespace zorvex
