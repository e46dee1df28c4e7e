// Direct console output: to the controlling terminal when one can be opened, else to
// stderr. stdout and stderr are flushed first so that lines keep their order.
#pragma once

namespace zorvex {

[[gnu::format(printf, 1, 2)]] void console_printf(const char* format, ...);

}  // namespace zorvex
