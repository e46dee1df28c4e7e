// The start-up banner and the framed statistics report.
#pragma once

#include <cstdio>

namespace zorvex {

// One panel line: the vertical border, the text cut after 72 characters and padded to
// column 73, the border again and a newline.
[[gnu::format(printf, 2, 3)]] void print_framed(std::FILE* stream, const char* format, ...);
void show_banner();
// To stdout, or to the status file (replacing it) when +@ is on.
void report_statistics();
// The report itself, to the stream (the preview's page takes a copy).
void write_report(std::FILE* stream);

}  // namespace zorvex
