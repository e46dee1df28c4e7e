// The +@ status file: one short message about where the run is.
#pragma once

namespace zorvex {

// With +@: replaces ("w") or appends to ("a") the status file with one formatted message.
[[gnu::format(printf, 2, 3)]] void write_status(const char* mode, const char* format, ...);

}  // namespace zorvex
