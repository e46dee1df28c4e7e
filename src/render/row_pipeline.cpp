#include "render/row_pipeline.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/options.h"
#include "base/program_exit.h"
#include "base/report_streams.h"
#include "base/statistics.h"
#include "geometry/blob.h"
#include "geometry/istack.h"
#include "platform/keyboard.h"
#include "render/decision_scan.h"
#include "render/frame.h"
#include "render/progress_lines.h"
#include "render/shading_state.h"

namespace zorvex {

namespace {

// Rows in flight per tracing thread (and a few more), which bounds the memory. Enough
// that the tracing threads keep going while the main thread writes a row or is not
// running, or while one thread's row is held up (rows take under a millisecond).
constexpr int ROWS_PER_THREAD = 8;
constexpr int EXTRA_ROWS = 3;
// How long the main thread waits for a row before it looks for a stop key or signal.
constexpr std::chrono::milliseconds STOP_POLL_INTERVAL{KEY_POLL_INTERVAL_MS};

enum class Task_State : unsigned char { WAITING, RUNNING, DONE };

// Supersamples of one row traced ahead of the decision scan.
struct Foreseen_Supersamples {
    std::vector<int> index;  // per entry: its place in samples, or -1
    std::vector<Supersample> samples;

    void reset(std::size_t entries)
    {
        index.assign(entries, -1);
        samples.clear();
    }
    const Supersample* find(int x) const
    {
        if (index.empty()) return nullptr;
        const int i = index[static_cast<std::size_t>(x)];
        return i >= 0 ? &samples[static_cast<std::size_t>(i)] : nullptr;
    }
    void add(int x, int y)
    {
        index[static_cast<std::size_t>(x)] = static_cast<int>(samples.size());
        samples.push_back(traced_supersample(x, y));
    }
};

// One row in flight. The tracing thread that runs a task writes its fields; the state
// changes under the pipeline's lock, after which the fields are only read.
struct Row_Slot {
    int line_number = 0;
    Task_State centre = Task_State::WAITING;
    Task_State speculation = Task_State::WAITING;
    Task_State upper_pass = Task_State::WAITING;
    std::vector<Colour> centre_colours;  // black outside the traced columns
    Statistics_Record centre_counters;
    Foreseen_Supersamples foreseen;  // from the centres of the row and its neighbours
    // Entries whose centre differs from the upper row's foreseen supersample.
    Foreseen_Supersamples below_upper;
};

// What every tracing thread starts from: copies of the main thread's render state.
struct Thread_Start {
    Render_State_Record render;
    Shading_State shading;
    Blob_Scratch_Record blob_scratch;  // sized for the frame's largest blob
    int max_intersections;
    Report_Streams_Record streams;
};

// A memory stream that collects what a tracing thread prints during one work item.
class Message_Capture {
   public:
    Message_Capture() { open(); }
    ~Message_Capture() { discard(); }
    Message_Capture(const Message_Capture&) = delete;
    Message_Capture& operator=(const Message_Capture&) = delete;

    std::FILE* stream() const { return stream_; }

    // What was printed since the last take (and the stream starts empty again).
    std::string take()
    {
        if (stream_ == nullptr || std::ftell(stream_) == 0) return {};
        std::fflush(stream_);
        std::string text(buffer_, size_);
        discard();
        open();
        return text;
    }

   private:
    void open()
    {
        stream_ = open_memstream(&buffer_, &size_);
        // Without memory for a capture the thread prints straight to the main streams.
        if (stream_ == nullptr) buffer_ = nullptr;
    }
    void discard()
    {
        if (stream_ != nullptr) std::fclose(stream_);
        std::free(buffer_);
        stream_ = nullptr;
        buffer_ = nullptr;
        size_ = 0;
    }

    std::FILE* stream_ = nullptr;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
};

class Row_Pipeline {
   public:
    Row_Pipeline(const Render_Area& area, int threads) : area_(area)
    {
        window_ = ROWS_PER_THREAD * threads + EXTRA_ROWS;
        slots_.resize(static_cast<std::size_t>(window_));
        for (int y = area_.first_traced_row; y < area_.first_traced_row + window_ && y < area_.last_row; ++y)
            reset_slot(y);
        window_begin_ = area_.first_traced_row;
        start_ = Thread_Start{Render, Shading, Blob_Scratch, Istacks->Max_Intersections, Streams};
        // A process short of memory or threads renders with the threads it could start.
        try {
            for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            if (threads_.empty()) {
                std::fprintf(Streams.Error, "Cannot start a render thread\n");
                end_run(EXIT_STATUS_ERROR);
            }
        }
    }

    // Stops the tracing threads (at their next pixel) and waits for them.
    ~Row_Pipeline()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            abort_ = true;
            abort_flag_.store(true, std::memory_order_relaxed);
        }
        work_ready_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    Row_Pipeline(const Row_Pipeline&) = delete;
    Row_Pipeline& operator=(const Row_Pipeline&) = delete;

    // Waits until row y is ready for the decision scan (its centre samples and, with
    // antialiasing, its foreseen supersamples traced), looking for a stop between waits.
    // A tracing thread's fatal error ends the run here, its messages printed once.
    Row_Slot& wait_for_row(int y)
    {
        check_stop();
        std::unique_lock<std::mutex> lock(mutex_);
        Row_Slot& slot = slot_of(y);
        awaited_row_ = y;
        while (!row_ready(slot)) {
            if (failed_) {
                lock.unlock();
                end_with_failure();
            }
            row_ready_.wait_for(lock, STOP_POLL_INTERVAL);
            lock.unlock();
            check_stop();
            lock.lock();
        }
        return slot;
    }

    // The slot of row y while it is in flight, else null (a resumed upper row).
    Row_Slot* traced_row(int y)
    {
        if (y < window_begin_ || y >= window_begin_ + window_) return nullptr;
        return &slot_of(y);
    }

    // Row y is done with: its slot takes the next row.
    void release(int y)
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

   private:
    enum class Task_Kind { CENTRE, SPECULATION, UPPER_PASS };
    struct Task {
        Task_Kind kind;
        Row_Slot* slot;
    };

    Row_Slot& slot_of(int y) { return slots_[slot_index(y)]; }
    const Row_Slot& slot_of(int y) const { return slots_[slot_index(y)]; }
    std::size_t slot_index(int y) const
    {
        return static_cast<std::size_t>(y - area_.first_traced_row) % slots_.size();
    }

    void reset_slot(int y)
    {
        Row_Slot& slot = slot_of(y);
        slot.line_number = y;
        slot.centre = Task_State::WAITING;
        slot.speculation = area_.antialias ? Task_State::WAITING : Task_State::DONE;
        slot.upper_pass = slot.speculation;
    }

    bool row_ready(const Row_Slot& slot) const
    {
        return slot.centre == Task_State::DONE && slot.speculation == Task_State::DONE &&
               slot.upper_pass == Task_State::DONE;
    }

    bool has_traced_upper(int y) const { return area_.has_upper(y) && y - 1 >= area_.first_traced_row; }

    bool in_window(int y) const { return y >= window_begin_ && y < window_begin_ + window_; }

    // A row's supersamples can be foreseen once the centres of its neighbours are in.
    bool speculation_ready(int y)
    {
        Row_Slot& slot = slot_of(y);
        if (slot.speculation != Task_State::WAITING || slot.centre != Task_State::DONE) return false;
        if (has_traced_upper(y) && slot_of(y - 1).centre != Task_State::DONE) return false;
        if (y + 1 < area_.last_row && (!in_window(y + 1) || slot_of(y + 1).centre != Task_State::DONE))
            return false;
        return true;
    }

    // The upper pass of a row follows the foreseen supersamples of the row and the row above.
    bool upper_pass_ready(int y)
    {
        const Row_Slot& slot = slot_of(y);
        if (slot.upper_pass != Task_State::WAITING || slot.speculation != Task_State::DONE) return false;
        return !has_traced_upper(y) || slot_of(y - 1).speculation == Task_State::DONE;
    }

    // Under the lock: the next task, the supersamples nearest the decision scan first.
    bool find_task(Task& task)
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

    bool next_task(Task& task)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (abort_) return false;
            if (find_task(task)) return true;
            work_ready_.wait(lock);
        }
    }

    static Task_State& state_of(const Task& task)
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
    void finish_task(const Task& task)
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

    bool stopping() const { return abort_flag_.load(std::memory_order_relaxed); }

    // The centre samples of the slot's row, left to right; false when stopped first.
    bool trace_centres(Row_Slot& slot)
    {
        slot.centre_colours.assign(area_.entries, Colour{});
        bool complete = true;
        slot.centre_counters = counted([&] {
            reset_shadow_caches();
            for (int x = area_.first_column; x < area_.last_column; ++x) {
                if (stopping()) {
                    complete = false;
                    break;
                }
                ++Statistics.Pixels_Calculated;
                trace_centre_sample(slot.centre_colours[static_cast<std::size_t>(x)], x, slot.line_number);
            }
        });
        return complete;
    }

    // Whether the decision scan is likely to supersample entry x of row y: the centre
    // differs from a neighbour's centre by the threshold (entry first_column - 1 is the
    // black entry left of the traced columns).
    bool foreseen(const Row_Slot& slot, int x) const
    {
        const auto& centre = slot.centre_colours;
        const auto at = [](const std::vector<Colour>& row, int i) -> const Colour& {
            return row[static_cast<std::size_t>(i)];
        };
        if (x + 1 < area_.last_column && area_.differ(at(centre, x), at(centre, x + 1))) return true;
        if (x < area_.first_column) return false;
        if (x > 0 && area_.differ(at(centre, x - 1), at(centre, x))) return true;
        const int y = slot.line_number;
        if (area_.has_upper(y) && y - 1 >= area_.first_traced_row &&
            area_.differ(at(centres_of(y - 1), x), at(centre, x)))
            return true;
        return y + 1 < area_.last_row && area_.differ(at(centre, x), at(centres_of(y + 1), x));
    }

    const std::vector<Colour>& centres_of(int y) const { return slot_of(y).centre_colours; }

    // Whether the scan compares entry x with its left neighbour's supersample and finds
    // them apart: then it supersamples x too, though its centre matched the left centre.
    bool differs_from_left_supersample(const Row_Slot& slot, int x) const
    {
        const Supersample* left = x > 0 ? slot.foreseen.find(x - 1) : nullptr;
        return left != nullptr &&
               area_.differ(left->colour, slot.centre_colours[static_cast<std::size_t>(x)]);
    }

    // Supersamples every foreseen entry of the slot's row, and the entries to the right
    // of a supersample that differ from it; false when stopped first.
    bool trace_foreseen_supersamples(Row_Slot& slot)
    {
        slot.foreseen.reset(area_.entries);
        for (int x = std::max(area_.first_column - 1, 0); x < area_.last_column; ++x) {
            if (stopping()) return false;
            if (foreseen(slot, x) || (x >= area_.first_column && differs_from_left_supersample(slot, x)))
                slot.foreseen.add(x, slot.line_number);
        }
        return true;
    }

    // Supersamples the entries the scan compares with the upper row's supersample and
    // finds apart from it (not foreseen from the centres); false when stopped first.
    bool trace_upper_pass(Row_Slot& slot)
    {
        slot.below_upper.reset(area_.entries);
        const int y = slot.line_number;
        if (!has_traced_upper(y)) return true;
        const Row_Slot& upper = slot_of(y - 1);
        for (int x = area_.first_column; x < area_.last_column; ++x) {
            if (stopping()) return false;
            const Supersample* above = upper.foreseen.find(x);
            if (above != nullptr && slot.foreseen.find(x) == nullptr &&
                area_.differ(above->colour, slot.centre_colours[static_cast<std::size_t>(x)]))
                slot.below_upper.add(x, y);
        }
        return true;
    }

    bool run(const Task& task)
    {
        switch (task.kind) {
            case Task_Kind::CENTRE:
                return trace_centres(*task.slot);
            case Task_Kind::SPECULATION:
                return trace_foreseen_supersamples(*task.slot);
            case Task_Kind::UPPER_PASS:
                break;
        }
        return trace_upper_pass(*task.slot);
    }

    // A tracing thread: takes tasks until the pipeline stops. A fatal error (or memory
    // running out) stops every thread; its messages reach the main thread once.
    void work()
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

    static void pass_on(const std::string& text, std::FILE* stream)
    {
        if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
    }

    // The first failure is kept and stops the other threads.
    void fail(int status, std::string error_text, std::string output_text)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!failed_) {
                failed_ = true;
                failure_status_ = status;
                failure_error_ = std::move(error_text);
                failure_output_ = std::move(output_text);
            }
            abort_ = true;
            abort_flag_.store(true, std::memory_order_relaxed);
        }
        work_ready_.notify_all();
        row_ready_.notify_one();
    }

    [[noreturn]] void end_with_failure()
    {
        pass_on(failure_output_, Streams.Output);
        pass_on(failure_error_, Streams.Error);
        end_run(failure_status_);
    }

    const Render_Area area_;
    int window_ = 0;
    std::vector<Row_Slot> slots_;
    Thread_Start start_;

    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable row_ready_;
    int window_begin_ = 0;  // the lowest row whose slot is in use
    int awaited_row_ = 0;   // the row the main thread waits for (or waited for last)
    bool abort_ = false;
    std::atomic<bool> abort_flag_{false};  // abort_, read by tracing threads per pixel
    bool failed_ = false;
    int failure_status_ = 0;
    std::string failure_error_;
    std::string failure_output_;
    std::vector<std::thread> threads_;
};

// The supersample of entry x of row y for the decision scan: foreseen by a tracing
// thread, or traced now; its counters are added to Statistics.
Colour foreseen_or_traced(Row_Pipeline& pipeline, int y, int x)
{
    const Row_Slot* slot = pipeline.traced_row(y);
    const Supersample* foreseen = nullptr;
    if (slot != nullptr) foreseen = slot->foreseen.find(x);
    if (slot != nullptr && foreseen == nullptr) foreseen = slot->below_upper.find(x);
    const Supersample traced = foreseen != nullptr ? *foreseen : traced_supersample(x, y);
    add_statistics(Statistics, traced.counters);
    return traced.colour;
}

void print_row_pixel_counts(const Render_Area& area, int y)
{
    if (Options.Track_Pixels != 1) return;
    for (int x = area.first_column; x < area.last_column; ++x)
        print_pixel_count(y, x - area.first_column + 1);
}

void render_plain_rows(const Render_Area& area, Row_Pipeline& pipeline, const Row_Sink& rows)
{
    for (int y = area.first_traced_row; y < area.last_row; ++y) {
        Row_Slot& slot = pipeline.wait_for_row(y);
        add_statistics(Statistics, slot.centre_counters);
        start_line(y);
        print_row_pixel_counts(area, y);
        if (rows) rows(slot.centre_colours.data(), y);
        finish_line(0);
        pipeline.release(y);
    }
}

void render_antialiased_rows(const Render_Area& area, Row_Pipeline& pipeline, const Row_Sink& rows,
                             const Resume_Row* resume_from, const Resume_Sink& resume_rows)
{
    Decision_Scan decisions(area, [&pipeline](int y, int x) { return foreseen_or_traced(pipeline, y, x); });
    Scan_Row upper;
    Scan_Row lower;
    if (area.resumed) upper = {resume_from->line_number, resume_from->colours, resume_from->flags};
    Resume_Row before_scan;
    for (int y = area.first_traced_row; y < area.last_row; ++y) {
        Row_Slot& slot = pipeline.wait_for_row(y);
        add_statistics(Statistics, slot.centre_counters);
        lower.line_number = y;
        lower.colours = slot.centre_colours;
        lower.flags.assign(area.entries, 0);
        const bool writes_upper = area.has_upper(y) && y - 1 >= area.first_row;
        if (writes_upper && resume_rows) before_scan = {y - 1, upper.colours, upper.flags};
        start_line(y);
        const int supersampled = decisions.scan(upper, lower);
        // The row above can no longer change: it is final.
        if (writes_upper) {
            if (rows) rows(upper.colours.data(), y - 1);
            if (resume_rows) resume_rows(before_scan);
        }
        finish_line(supersampled);
        pipeline.release(y - 1);
        std::swap(upper, lower);
    }
    // The last row is still waiting in upper.
    if (rows && area.first_row < area.last_row) rows(upper.colours.data(), area.last_row - 1);
}

// The band row of a slot: its centres and every supersample foreseen for it.
void collect_band_row(const Row_Slot& slot, Band_Row& row)
{
    row.line_number = slot.line_number;
    row.centres = slot.centre_colours;
    row.centre_counters = slot.centre_counters;
    row.supersamples.clear();
    for (int x = 0; x < static_cast<int>(slot.centre_colours.size()); ++x) {
        const Supersample* sample = slot.foreseen.find(x);
        if (sample == nullptr) sample = slot.below_upper.find(x);
        if (sample != nullptr) row.supersamples.emplace_back(x, *sample);
    }
}

}  // namespace

void render_band_rows(int threads, int first_row, int last_row, const Band_Row_Sink& rows)
{
    if (first_row >= last_row) return;
    Render_Area area = make_render_area(nullptr);
    const int first_handed_on = first_row == area.first_row ? area.first_traced_row : first_row;
    area.first_row = first_row;
    if (area.antialias) {
        area.first_traced_row = first_row - 1;
        area.last_row = std::min(last_row + 1, area.last_row);
    } else {
        area.first_traced_row = first_row;
        area.last_row = last_row;
    }
    Row_Pipeline pipeline(area, threads);
    Band_Row row;
    for (int y = area.first_traced_row; y < last_row; ++y) {
        const Row_Slot& slot = pipeline.wait_for_row(y);
        if (y >= first_handed_on) {
            collect_band_row(slot, row);
            rows(row);
        }
        // The upper pass of row y read the slot of the row above until now.
        pipeline.release(y - 1);
    }
}

void render_rows(int threads, const Row_Sink& rows, const Resume_Row* resume_from,
                 const Resume_Sink& resume_rows)
{
    const Render_Area area = make_render_area(resume_from);
    if (area.first_traced_row >= area.last_row) return;
    Row_Pipeline pipeline(area, threads);
    if (area.antialias)
        render_antialiased_rows(area, pipeline, rows, resume_from, resume_rows);
    else
        render_plain_rows(area, pipeline, rows);
}

}  // namespace zorvex
