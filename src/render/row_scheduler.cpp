#include "render/row_scheduler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "base/program_exit.h"
#include "geometry/istack.h"
#include "platform/keyboard.h"
#include "platform/trace_stop.h"
#include "render/message_capture.h"
#include "render/supersample_speculation.h"

namespace zorvex {

namespace {

// Rows in flight per tracing thread (and a few more), which bounds the memory. Enough
// that the tracing threads keep going while the main thread writes a row or is not
// running, or while one thread's row is held up (rows take under a millisecond).
constexpr int ROWS_PER_THREAD = 8;
constexpr int EXTRA_ROWS = 3;
// How long the main thread waits for a row before it looks for a stop key or signal.
constexpr std::chrono::milliseconds STOP_POLL_INTERVAL{KEY_POLL_INTERVAL_MS};

}  // namespace

Row_Scheduler::Row_Scheduler(const Render_Area& area, int threads) : area_(area)
{
    window_ = ROWS_PER_THREAD * threads + EXTRA_ROWS;
    slots_.resize(static_cast<std::size_t>(window_));
    for (int y = area_.first_traced_row; y < area_.first_traced_row + window_ && y < area_.last_row; ++y)
        reset_slot(y);
    window_begin_ = area_.first_traced_row;
    Trace_Stop.Requested.store(false);
    start_ = Thread_Start{Render, Shading, Blob_Scratch, Istacks->Max_Intersections, Streams};
    try {
        for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        if (threads_.empty()) {
            std::fprintf(Streams.Error, "Cannot start a render thread\n");
            end_run(EXIT_STATUS_ERROR);
        }
    }
}

Row_Scheduler::~Row_Scheduler()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        abort_ = true;
        Trace_Stop.Requested.store(true);
    }
    work_ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    Trace_Stop.Requested.store(false);  // rays traced after the render are traced in full
}

Row_Slot& Row_Scheduler::wait_for_row(int y)
{
    check_stop();
    std::unique_lock<std::mutex> lock(mutex_);
    Row_Slot& slot = slot_of(y);
    awaited_row_ = y;
    while (!row_ready(slot)) {
        if (failure_.failed()) {
            lock.unlock();
            failure_.end_run_with_it();
        }
        row_ready_.wait_for(lock, STOP_POLL_INTERVAL);
        lock.unlock();
        check_stop();
        lock.lock();
    }
    lock.unlock();
    // The row may have been finished after a stop was asked for (a pattern's long loop
    // cuts itself short then): it is never used.
    check_stop();
    return slot;
}

void Row_Scheduler::end_if_abandoned()
{
    if (!Trace_Stop.Requested.load()) return;
    check_stop();  // a stop signal
    std::unique_lock<std::mutex> lock(mutex_);
    if (!failure_.failed()) return;
    lock.unlock();
    failure_.end_run_with_it();
}

Row_Slot* Row_Scheduler::traced_row(int y)
{
    if (y < window_begin_ || y >= window_begin_ + window_) return nullptr;
    return &slot_of(y);
}

void Row_Scheduler::release(int y)
{
    if (y < area_.first_traced_row) return;
    bool new_row = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        window_begin_ = y + 1;
        new_row = y + window_ < area_.last_row;
        if (new_row) reset_slot(y + window_);
    }
    // One new task: the centre samples of the new row.
    if (new_row) work_ready_.notify_one();
}

std::size_t Row_Scheduler::slot_index(int y) const
{
    return static_cast<std::size_t>(y - area_.first_traced_row) % slots_.size();
}

void Row_Scheduler::reset_slot(int y)
{
    Row_Slot& slot = slot_of(y);
    slot.line_number = y;
    slot.centre = Task_State::WAITING;
    slot.speculation = area_.antialias ? Task_State::WAITING : Task_State::DONE;
    slot.upper_pass = slot.speculation;
}

bool Row_Scheduler::row_ready(const Row_Slot& slot) const
{
    return slot.centre == Task_State::DONE && slot.speculation == Task_State::DONE &&
           slot.upper_pass == Task_State::DONE;
}

bool Row_Scheduler::has_traced_upper(int y) const
{
    return area_.has_upper(y) && y - 1 >= area_.first_traced_row;
}

bool Row_Scheduler::in_window(int y) const
{
    return y >= window_begin_ && y < window_begin_ + window_;
}

// A row's supersamples can be foreseen once the centres of its neighbours are in.
bool Row_Scheduler::speculation_ready(int y)
{
    Row_Slot& slot = slot_of(y);
    if (slot.speculation != Task_State::WAITING || slot.centre != Task_State::DONE) return false;
    if (has_traced_upper(y) && slot_of(y - 1).centre != Task_State::DONE) return false;
    if (y + 1 < area_.last_row && (!in_window(y + 1) || slot_of(y + 1).centre != Task_State::DONE))
        return false;
    return true;
}

// The upper pass of a row follows the foreseen supersamples of the row and the row above.
bool Row_Scheduler::upper_pass_ready(int y)
{
    const Row_Slot& slot = slot_of(y);
    if (slot.upper_pass != Task_State::WAITING || slot.speculation != Task_State::DONE) return false;
    return !has_traced_upper(y) || slot_of(y - 1).speculation == Task_State::DONE;
}

// Under the lock: the next task, the supersamples nearest the decision scan first.
bool Row_Scheduler::find_task(Task& task)
{
    const int end = std::min(window_begin_ + window_, area_.last_row);
    for (int y = window_begin_; y < end; ++y) {
        if (area_.antialias && upper_pass_ready(y)) {
            slot_of(y).upper_pass = Task_State::RUNNING;
            task = {Task_Kind::UPPER_PASS, &slot_of(y)};
            return true;
        }
        if (area_.antialias && speculation_ready(y)) {
            slot_of(y).speculation = Task_State::RUNNING;
            task = {Task_Kind::SPECULATION, &slot_of(y)};
            return true;
        }
    }
    for (int y = window_begin_; y < end; ++y) {
        if (slot_of(y).centre == Task_State::WAITING) {
            slot_of(y).centre = Task_State::RUNNING;
            task = {Task_Kind::CENTRE, &slot_of(y)};
            return true;
        }
    }
    return false;
}

bool Row_Scheduler::next_task(Task& task)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (abort_) return false;
        if (find_task(task)) return true;
        work_ready_.wait(lock);
    }
}

Task_State& Row_Scheduler::state_of(const Task& task)
{
    switch (task.kind) {
        case Task_Kind::CENTRE:
            return task.slot->centre;
        case Task_Kind::SPECULATION:
            return task.slot->speculation;
        case Task_Kind::UPPER_PASS:
            break;
    }
    return task.slot->upper_pass;
}

// Wakes the threads only for what the task made possible: with antialiasing the
// finished centres of a row let up to three rows' supersamples be foreseen, and a
// row's foreseen supersamples the upper passes of the row and the one below; the
// main thread waits for one row only.
void Row_Scheduler::finish_task(const Task& task)
{
    bool awaited = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_of(task) = Task_State::DONE;
        awaited = task.slot->line_number == awaited_row_;
    }
    if (area_.antialias && task.kind != Task_Kind::UPPER_PASS) work_ready_.notify_all();
    if (awaited) row_ready_.notify_one();
}

bool Row_Scheduler::run(const Task& task)
{
    Row_Slot& slot = *task.slot;
    const int y = slot.line_number;
    const Row_Slot* upper = has_traced_upper(y) ? &slot_of(y - 1) : nullptr;
    switch (task.kind) {
        case Task_Kind::CENTRE:
            return trace_centres(area_, slot, Trace_Stop.Requested);
        case Task_Kind::SPECULATION:
            return trace_foreseen_supersamples(area_, slot,
                                               {upper, y + 1 < area_.last_row ? &slot_of(y + 1) : nullptr},
                                               Trace_Stop.Requested);
        case Task_Kind::UPPER_PASS:
            break;
    }
    return trace_upper_pass(area_, slot, upper, Trace_Stop.Requested);
}

// A tracing thread: takes tasks until the scheduler stops. A fatal error (or memory
// running out) stops every thread; its messages reach the main thread once.
void Row_Scheduler::work()
{
    Message_Capture errors;
    Message_Capture output;
    Streams.Error = errors.stream() ? errors.stream() : start_.streams.Error;
    Streams.Output = output.stream() ? output.stream() : start_.streams.Output;
    try {
        Render = start_.render;
        Shading = start_.shading;
        Blob_Scratch = start_.blob_scratch;
        const Thread_Istack_Pool istacks(start_.max_intersections);
        Task task;
        while (next_task(task)) {
            const bool complete = run(task);
            pass_on(errors.take(), start_.streams.Error);
            pass_on(output.take(), start_.streams.Output);
            if (!complete) return;
            finish_task(task);
        }
    } catch (const Program_Exit& stop) {
        fail(stop.status, errors.take(), output.take());
    } catch (const std::bad_alloc&) {
        fail(EXIT_STATUS_ERROR, errors.take() + "\nOut of memory.\n", output.take());
    }
}

// The first failure is kept and stops the other threads.
void Row_Scheduler::fail(int status, std::string error_text, std::string output_text)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failure_.keep(status, std::move(error_text), std::move(output_text));
        abort_ = true;
        Trace_Stop.Requested.store(true);
    }
    work_ready_.notify_all();
    row_ready_.notify_one();
}

}  // namespace zorvex
