/*
 * Holds a failure's exit status and texts until the run is ended with them.
 */
#include "render/thread_failure.h"

#include <utility>

#include "base/program_exit.h"
#include "base/report_streams.h"
#include "render/message_capture.h"

namespace zorvex {

void Thread_Failure::keep(int status, std::string error_text, std::string output_text)
{
    // Later failures are dropped whole, so status and texts stay from one failure.
    if (failed_) return;
    failed_ = true;
    status_ = status;
    error_ = std::move(error_text);
    output_ = std::move(output_text);
}

void Thread_Failure::end_run_with_it() const
{
    // Both texts must go out before end_run.
    pass_on(output_, Streams.Output);
    pass_on(error_, Streams.Error);
    end_run(status_);
}

}  // namespace zorvex
