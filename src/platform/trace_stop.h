// The stop request that tracing looks at inside the ray tree, so that a stop ends the
// render at once however long a pixel takes.
#pragma once

#include <atomic>

namespace zorvex {

// Requested is set by a stop signal while rendering (from the handler: the atomic is
// lock-free) and by the row scheduler when it abandons the work in flight (a stop, an
// error on a thread, or the end of the render); the scheduler clears it before its
// threads start. Every ray loads it once, relaxed: a ray tree that sees it returns at
// once and the work item it belongs to is abandoned, its colours never used.
struct Trace_Stop_Record {
    std::atomic<bool> Requested{false};
};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler stores the stop request");

extern Trace_Stop_Record Trace_Stop;

inline bool trace_stop_requested()
{
    return Trace_Stop.Requested.load(std::memory_order_relaxed);
}

}  // namespace zorvex
