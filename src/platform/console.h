// Direct console output: to the controlling terminal when one can be opened, else to
// stderr. stdout and stderr are flushed first so that lines keep their order.
#pragma once

#include <cstdio>

namespace zorvex {

[[gnu::format(printf, 1, 2)]] void console_printf(const char* format, ...);

// Sends console output to the stream instead (a test's capture); null restores the
// terminal (or stderr).
void set_console_stream(std::FILE* stream);

}  // namespace zorvex
