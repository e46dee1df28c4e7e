// A tracing thread's fatal error, carried to the main thread.
#pragma once

#include <string>

namespace zorvex {

// The first fatal error of any tracing thread: its exit status and what the thread
// printed during the failed work item. The row scheduler keeps it under its lock.
class Thread_Failure {
   public:
    bool failed() const { return failed_; }
    // Keeps the failure when it is the first; later ones are dropped (their threads
    // stopped because of the first).
    void keep(int status, std::string error_text, std::string output_text);
    // On the main thread: prints the failed item's output, then its errors, once, and
    // ends the run with its status.
    [[noreturn]] void end_run_with_it() const;

   private:
    bool failed_ = false;
    int status_ = 0;
    std::string error_;
    std::string output_;
};

}  // namespace zorvex
