#include "base/report_streams.h"

namespace zorvex {

Report_Streams_Record Streams;

}  // namespace zorvex
