#include "base/report_streams.h"

namespace zorvex {

// Each thread's copy starts with stderr and stdout until it is redirected.
thread_local Report_Streams_Record Streams;

}  // namespace zorvex
