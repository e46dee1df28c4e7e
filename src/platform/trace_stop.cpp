#include "platform/trace_stop.h"

namespace zorvex {

Trace_Stop_Record Trace_Stop;

}  // namespace zorvex
