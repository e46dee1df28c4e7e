// The streams every report writes to; tests point them at memory streams.
#pragma once

#include <cstdio>

namespace zorvex {

struct Report_Streams_Record {
    std::FILE* Error = stderr;   // progress lines, option warnings, every error message
    std::FILE* Output = stdout;  // usage, options in effect, statistics, scene warnings
};

// Per thread: a tracing thread writes its messages into streams of its own, which the
// render loop passes on to the main thread's streams after each work item (and, for a
// fatal error, once for the whole render), so that output does not depend on the threads.
extern thread_local Report_Streams_Record Streams;

}  // namespace zorvex
