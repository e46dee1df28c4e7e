// The streams every report writes to; tests point them at memory streams.
#pragma once

#include <cstdio>

namespace zorvex {

struct Report_Streams_Record {
    std::FILE* Error = stderr;   // progress lines, option warnings, every error message
    std::FILE* Output = stdout;  // usage, options in effect, statistics, scene warnings
};

extern Report_Streams_Record Streams;

}  // namespace zorvex
