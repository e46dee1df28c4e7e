#include "render/row_scheduler.h"

#include <algorithm>
#include <chrono>
#include <climits>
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

// Rows in flight: ROWS_PER_THREAD per tracing thread (and a few more), fewer for wide
// images (no more than WINDOW_BYTES of centre colours, but never below
// MIN_ROWS_PER_THREAD). The tracing threads then run ahead of the main thread's decision
// scan and row writing instead of waiting for it while it writes a row or is not running
// (on a busy machine it may not run for milliseconds, and a row takes a fraction of
// one); more rows would only cost memory and cache.
constexpr int ROWS_PER_THREAD = 16;
constexpr int MIN_ROWS_PER_THREAD = 8;
constexpr int EXTRA_ROWS = 3;
constexpr std::size_t WINDOW_BYTES = std::size_t{16} << 20;
// The most rows the main thread waits for at once: enough to save most wake-ups, few
// enough that writing the last of them after the last row is traced takes no time.
constexpr int MAX_AWAITED_ROWS = 8;
// How long the main thread waits for a row before it looks for a stop key or signal.
constexpr std::chrono::milliseconds STOP_POLL_INTERVAL{KEY_POLL_INTERVAL_MS};

int window_rows(const Render_Area& area, int threads)
{
    const std::size_t row_bytes = area.entries * sizeof(Colour);
    const auto rows_in_budget = static_cast<int>(std::min<std::size_t>(WINDOW_BYTES / row_bytes, INT_MAX));
    const int rows =
        std::max(std::min(ROWS_PER_THREAD * threads, rows_in_budget), MIN_ROWS_PER_THREAD * threads);
    return std::max(1, std::min(rows + EXTRA_ROWS, area.last_row - area.first_traced_row));
}

}  // namespace

Row_Scheduler::Row_Scheduler(const Render_Area& area, int threads_asked) : area_(area)
{
    // A thread beyond the rows to trace would only be started and stopped.
    const int threads = std::clamp(area_.last_row - area_.first_traced_row, 1, std::max(threads_asked, 1));
    window_ = window_rows(area_, threads);
    wake_batch_ = threads;
    await_batch_ = std::clamp((window_ - EXTRA_ROWS) / 2, 1, MAX_AWAITED_ROWS);
    slots_.resize(static_cast<std::size_t>(window_));
    for (int y = area_.first_traced_row; y < area_.first_traced_row + window_ && y < area_.last_row; ++y)
        reset_slot(y);
    window_begin_ = area_.first_traced_row;
    next_centre_ = area_.first_traced_row;
    next_pass_ = area_.first_traced_row;
    Trace_Stop.Requested.store(false);
    start_ = Thread_Start{Render, Shading, Blob_Scratch, Istacks->Max_Intersections, Streams};
    threads_.resize(static_cast<std::size_t>(threads));
    try {
        threads_[0] = std::thread([this] { run_thread(0); });
    } catch (const std::system_error&) {
        std::fprintf(Streams.Error, "Cannot start a render thread\n");
        end_run(EXIT_STATUS_ERROR);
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
    threads_[0].join();
    Trace_Stop.Requested.store(false);  // rays traced after the render are traced in full
}

Row_Slot& Row_Scheduler::wait_for_row(int y)
{
    check_stop();
    std::unique_lock<std::mutex> lock(mutex_);
    Row_Slot& slot = slot_of(y);
    if (!row_ready(slot)) await_rows_from(y);
    while (!row_ready(slot)) {
        if (failure_.failed()) {
            lock.unlock();
            failure_.end_run_with_it();
        }
        // The rows freed since the last wake-up may be fewer than wake_batch_.
        if (idle_threads_ > 0 && free_rows() > 0) work_ready_.notify_one();
        row_ready_.wait_for(lock, STOP_POLL_INTERVAL);
        lock.unlock();
        check_stop();
        lock.lock();
    }
    awaited_last_ = -1;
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
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        window_begin_ = y + 1;
        const bool new_row = y + window_ < area_.last_row;
        if (new_row) reset_slot(y + window_);
        wake = new_row && idle_threads_ > 0 && free_rows() >= wake_batch_;
    }
    // A new task: the centre samples of the new row. Threads idle because the window
    // was full are woken once a row for each is free, not at every row: a wake-up costs
    // this thread, the one that writes the rows, more than writing a row.
    if (wake) work_ready_.notify_one();
}

// Under the lock, when row y is not ready: the main thread is woken once rows y to
// y + await_batch_ - 1 are all ready (fewer near the end of the image or of the rows in
// flight), not at every row. A wake-up costs the tracing thread that gives it more than
// tracing a few pixels, and the main thread writes a batch of rows as fast as one. The
// batch ends two rows before the window does: the row after its last must be traced
// too before that one's supersamples can be foreseen.
void Row_Scheduler::await_rows_from(int y)
{
    awaited_next_ = y;
    awaited_last_ =
        std::max(y, std::min({y + await_batch_ - 1, window_begin_ + window_ - 3, area_.last_row - 1}));
    awaited_next_ready();
}

// Under the lock: whether every awaited row is now ready (false when none is awaited).
bool Row_Scheduler::awaited_next_ready()
{
    if (awaited_next_ > awaited_last_) return false;
    while (awaited_next_ <= awaited_last_ && row_ready(slot_of(awaited_next_))) ++awaited_next_;
    return awaited_next_ > awaited_last_;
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

int Row_Scheduler::free_rows() const
{
    return std::min(window_begin_ + window_, area_.last_row) - next_centre_;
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

// Under the lock: the next task, the supersamples nearest the decision scan first. The
// centres are taken in row order, so only the rows between the lowest one whose upper
// pass waits and the next centre to take can have supersamples to foresee.
bool Row_Scheduler::find_task(Task& task)
{
    const int end = std::min(window_begin_ + window_, area_.last_row);
    if (area_.antialias) {
        next_pass_ = std::max(next_pass_, window_begin_);
        while (next_pass_ < next_centre_ && slot_of(next_pass_).upper_pass != Task_State::WAITING)
            ++next_pass_;
        for (int y = next_pass_; y < next_centre_; ++y) {
            if (upper_pass_ready(y)) {
                slot_of(y).upper_pass = Task_State::RUNNING;
                task = {Task_Kind::UPPER_PASS, &slot_of(y)};
                return true;
            }
            if (speculation_ready(y)) {
                slot_of(y).speculation = Task_State::RUNNING;
                task = {Task_Kind::SPECULATION, &slot_of(y)};
                return true;
            }
        }
    }
    if (next_centre_ >= end) return false;
    slot_of(next_centre_).centre = Task_State::RUNNING;
    task = {Task_Kind::CENTRE, &slot_of(next_centre_)};
    ++next_centre_;
    return true;
}

// A thread woken for new tasks that finds one wakes the next idle thread: one wake-up per
// new task instead of every idle thread at each one, and none when no thread is idle.
bool Row_Scheduler::next_task(Task& task)
{
    std::unique_lock<std::mutex> lock(mutex_);
    bool woken = false;
    for (;;) {
        if (abort_) return false;
        if (find_task(task)) break;
        ++idle_threads_;
        work_ready_.wait(lock);
        --idle_threads_;
        woken = true;
    }
    const bool wake_next = woken && idle_threads_ > 0;
    lock.unlock();
    if (wake_next) work_ready_.notify_one();
    return true;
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

// Wakes a thread only for what the task made possible: with antialiasing the finished
// centres of a row let up to three rows' supersamples be foreseen, and a row's foreseen
// supersamples the upper passes of the row and the one below. This thread takes the
// first new task itself; one idle thread is woken for the others (and wakes the next
// when it finds one). The main thread is woken when the last of the rows it waits for
// is ready.
void Row_Scheduler::finish_task(const Task& task)
{
    bool awaited = false;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_of(task) = Task_State::DONE;
        awaited = task.slot->line_number >= awaited_next_ && task.slot->line_number <= awaited_last_ &&
                  awaited_next_ready();
        wake = area_.antialias && task.kind != Task_Kind::UPPER_PASS && idle_threads_ > 0;
    }
    if (wake) work_ready_.notify_one();
    if (awaited) row_ready_.notify_one();
}

bool Row_Scheduler::run(const Task& task, std::vector<Colour>& traced_row)
{
    Row_Slot& slot = *task.slot;
    const int y = slot.line_number;
    const Row_Slot* upper = has_traced_upper(y) ? &slot_of(y - 1) : nullptr;
    switch (task.kind) {
        case Task_Kind::CENTRE:
            return trace_centres(area_, slot, traced_row, Trace_Stop.Requested);
        case Task_Kind::SPECULATION:
            return trace_foreseen_supersamples(area_, slot,
                                               {upper, y + 1 < area_.last_row ? &slot_of(y + 1) : nullptr},
                                               Trace_Stop.Requested);
        case Task_Kind::UPPER_PASS:
            break;
    }
    return trace_upper_pass(area_, slot, upper, Trace_Stop.Requested);
}

// Thread `index` starts threads 2 index + 1 and 2 index + 2 before it traces, and joins
// them when it ends: the threads start one another in a tree, about log2 of their count
// starts one after another instead of one per thread on the main thread. A thread that
// cannot be started leaves its part of the tree out; the render goes on with the others.
void Row_Scheduler::run_thread(std::size_t index)
{
    const std::size_t first_child = 2 * index + 1;
    const std::size_t end = std::min(first_child + 2, threads_.size());
    for (std::size_t child = first_child; child < end; ++child) {
        try {
            threads_[child] = std::thread([this, child] { run_thread(child); });
        } catch (const std::system_error&) {
        }
    }
    work();
    for (std::size_t child = first_child; child < end; ++child)
        if (threads_[child].joinable()) threads_[child].join();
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
        std::vector<Colour> traced_row;
        Task task;
        while (next_task(task)) {
            const bool complete = run(task, traced_row);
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
