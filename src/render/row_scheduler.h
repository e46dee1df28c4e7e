// The tracing threads of a render and the rows in flight they work on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/report_streams.h"
#include "geometry/blob.h"
#include "render/decision_scan.h"
#include "render/render_loop.h"
#include "render/row_slot.h"
#include "render/shading_state.h"
#include "render/thread_failure.h"

namespace zorvex {

// What every tracing thread starts from: copies of the main thread's render state.
struct Thread_Start {
    Render_State_Record render;
    Shading_State_Record shading;
    Blob_Scratch_Record blob_scratch;  // sized for the frame's largest blob
    int max_intersections;
    Report_Streams_Record streams;
};

// Hands the work items of the area's rows to `threads` tracing threads, a window of rows
// in flight at a time (16 per thread, fewer for very wide images), and lets the main
// thread wait for each row in order. The supersamples nearest the decision scan are
// traced first, then the centres of the next row. A thread's fatal error (or memory
// running out) stops every thread and ends the run on the main thread, in wait_for_row.
class Row_Scheduler {
   public:
    // Starts the threads (no more than the area has rows to trace); a process short of
    // memory or threads renders with the threads it could start, and ends the run with
    // "Cannot start a render thread" when none.
    Row_Scheduler(const Render_Area& area, int threads_asked);
    // Stops the tracing threads (at their next ray: the trace stop request) and waits
    // for them.
    ~Row_Scheduler();

    Row_Scheduler(const Row_Scheduler&) = delete;
    Row_Scheduler& operator=(const Row_Scheduler&) = delete;

    // Waits until row y is ready for the decision scan (its centre samples and, with
    // antialiasing, its foreseen supersamples traced), looking for a stop between waits.
    // A tracing thread's fatal error ends the run here, its messages printed once.
    Row_Slot& wait_for_row(int y);
    // The slot of row y while it is in flight, else null (a resumed upper row).
    Row_Slot* traced_row(int y);
    // Row y is done with: its slot takes the next row.
    void release(int y);
    // After the main thread traced supersamples itself: when a stop signal or a thread's
    // failure abandoned the rays meanwhile, the run ends here as in wait_for_row, before
    // any colour of the abandoned rays is used.
    void end_if_abandoned();

   private:
    enum class Task_Kind { CENTRE, SPECULATION, UPPER_PASS };
    struct Task {
        Task_Kind kind;
        Row_Slot* slot;
    };

    Row_Slot& slot_of(int y) { return slots_[slot_index(y)]; }
    const Row_Slot& slot_of(int y) const { return slots_[slot_index(y)]; }
    std::size_t slot_index(int y) const;
    void reset_slot(int y);
    bool row_ready(const Row_Slot& slot) const;
    void await_rows_from(int y);
    bool awaited_next_ready();
    int free_rows() const;
    bool has_traced_upper(int y) const;
    bool in_window(int y) const;
    bool speculation_ready(int y);
    bool upper_pass_ready(int y);
    bool find_task(Task& task);
    bool next_task(Task& task);
    static Task_State& state_of(const Task& task);
    void finish_task(const Task& task);
    bool run(const Task& task, std::vector<Colour>& traced_row);
    void run_thread(std::size_t index);
    void work();
    void fail(int status, std::string error_text, std::string output_text);

    const Render_Area area_;
    int window_ = 0;
    int wake_batch_ = 1;   // free rows that wake a thread idle for want of rows
    int await_batch_ = 1;  // ready rows that wake the main thread waiting for a row
    std::vector<Row_Slot> slots_;
    Thread_Start start_;

    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable row_ready_;
    int window_begin_ = 0;  // the lowest row whose slot is in use
    int next_centre_ = 0;   // the next row whose centres a thread takes (in row order)
    int next_pass_ = 0;     // the lowest row whose upper pass may still wait
    int idle_threads_ = 0;  // tracing threads waiting for a task
    // The rows the main thread waits for: awaited_next_ is the lowest one not known to be
    // ready, awaited_last_ the last one (-1 when it waits for none).
    int awaited_next_ = 0;
    int awaited_last_ = -1;
    bool abort_ = false;  // also sets the trace stop request, read by every ray
    Thread_Failure failure_;
    // Thread i is started and joined by thread (i - 1) / 2, thread 0 by the main thread;
    // the vector keeps its size while they run.
    std::vector<std::thread> threads_;
};

}  // namespace zorvex
