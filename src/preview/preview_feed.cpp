/*
 * Hands a render's rows and texts from the writing thread to any number of viewers. The writer
 * calls begin, put_row for each row and then finish; each change a viewer may wait for signals
 * changed_. A viewer calls take in a loop with its own cursor, which waits until has_news finds
 * something unsent, copies it out and moves the cursor on. The state shared between threads is
 * guarded by mutex_, and viewers' counts use the same condition variable.
 */
#include "preview/preview_feed.h"

#include <algorithm>
#include <cstring>

#include "imagefile/output_streams.h"
#include "preview/preview_text.h"

namespace zorvex {

namespace {

// Keeps the last `limit` bytes of text.
void append_tail(std::string& text, const char* more, std::size_t size, std::size_t limit)
{
    text.append(more, size);
    // Erases from the front, so with a limit of 4, "abc" plus "def" leaves "cdef".
    if (text.size() > limit) text.erase(0, text.size() - limit);
}

bool is_final(Run_State state)
{
    return state == Run_State::FINISHED || state == Run_State::FAILED || state == Run_State::STOPPED;
}

}  // namespace

void Preview_Feed::set_scene(const std::string& name)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    scene_ = name;
}

void Preview_Feed::add_output(const char* text, std::size_t size)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        append_tail(output_, text, size, MAX_MESSAGE_BYTES);
    }
    // The new text may complete the options lines that has_news waits for. Messages go out only
    // with the end, so add_messages wakes nobody.
    changed_.notify_all();
}

void Preview_Feed::add_messages(const char* text, std::size_t size)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    append_tail(messages_, text, size, MAX_MESSAGE_BYTES);
}

void Preview_Feed::begin(int width, int height, int first_row, int last_row)
{
    // Widened before multiplying, since 40000 x 30000 x 3 would overflow an int.
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        begun_ = true;
        state_ = Run_State::RENDERING;
        width_ = width;
        height_ = height;
        first_row_ = first_row;
        last_row_ = last_row;
        // 10000 x 10000 pixels need 300000000 bytes, over the limit of 268435456, so no picture is
        // allocated and put_row drops every row.
        too_large_ = bytes > MAX_PREVIEW_PICTURE_BYTES;
        if (!too_large_) {
            picture_.assign(bytes, 0);
            // Reserved for one entry a row, so put_row never reallocates this list while it holds
            // the lock.
            arrived_.reserve(static_cast<std::size_t>(height));
            row_bytes_.resize(static_cast<std::size_t>(width) * 3);
        }
        started_ = std::chrono::steady_clock::now();
    }
    changed_.notify_all();
}

// Converts the row before taking the lock, so viewers are held up only by the copy of finished
// bytes. Line numbers outside the picture are ignored.
void Preview_Feed::put_row(const Colour* row, int line_number, long rays)
{
    // Only this thread writes row_bytes_, and only between begin and finish.
    if (too_large_ || line_number < 0 || line_number >= height_) return;
    for (int x = 0; x < width_; ++x) {
        unsigned char* pixel = &row_bytes_[static_cast<std::size_t>(x) * 3];
        pixel[0] = channel_byte(row[x].red);
        pixel[1] = channel_byte(row[x].green);
        pixel[2] = channel_byte(row[x].blue);
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::memcpy(&picture_[static_cast<std::size_t>(line_number) * row_bytes_.size()], row_bytes_.data(),
                    row_bytes_.size());
        // The list never grows past height_ entries, the capacity that begin reserved.
        if (arrived_.size() < static_cast<std::size_t>(height_)) arrived_.push_back(line_number);
        rays_ = rays;
    }
    changed_.notify_all();
}

void Preview_Feed::finish(Run_State state, const std::string& report)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The first final state wins: a later call changes neither the state, the report nor the
        // frozen time.
        if (is_final(state_)) return;
        state_ = state;
        report_ = report;
        if (begun_)
            elapsed_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }
    changed_.notify_all();
}

void Preview_Feed::close()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

// The caller must hold mutex_. It tests in the order in which take sends: nothing counts as news
// before the run event is due.
bool Preview_Feed::has_news(const Viewer_Cursor& cursor) const
{
    // A run that fails before printing its options still leaves PARSING, so its viewers are not
    // left waiting.
    if (!cursor.run_sent) return !options_in_effect(output_).empty() || state_ != Run_State::PARSING;
    if (begun_ && !cursor.image_sent) return true;
    if (cursor.rows_sent < arrived_.size()) return true;
    // Stays true after the end was sent; take checks end_sent first, so that does not make it
    // loop.
    return is_final(state_);
}

void Preview_Feed::copy_rows(Viewer_Cursor& cursor, Feed_View& view) const
{
    const std::size_t row_size = static_cast<std::size_t>(width_) * 3;
    // For a width of 640 a row is 1920 bytes and 196608 / 1920 gives 102 rows. A row larger than
    // the limit would give 0, hence the minimum of 1, without which the cursor would never
    // advance.
    const std::size_t most =
        std::max<std::size_t>(1, MAX_VIEW_PIXEL_BYTES / std::max<std::size_t>(row_size, 1));
    std::size_t count = 0;
    // With arrivals 5, 6, 8 this view takes 5 and 6, and the next one starts at 8.
    const int first = cursor.rows_sent < arrived_.size() ? arrived_[cursor.rows_sent] : 0;
    // One update holds consecutive rows only.
    while (count < most && cursor.rows_sent + count < arrived_.size() &&
           arrived_[cursor.rows_sent + count] == first + static_cast<int>(count))
        ++count;
    view.first_line = first;
    view.row_count = static_cast<int>(count);
    const auto start =
        picture_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(first) * row_size);
    view.pixels.assign(start, start + static_cast<std::ptrdiff_t>(count * row_size));
    cursor.rows_sent += count;
}

bool Preview_Feed::take(Viewer_Cursor& cursor, Feed_View& view, std::chrono::milliseconds timeout)
{
    view = Feed_View{};
    std::unique_lock<std::mutex> lock(mutex_);
    if (cursor.end_sent || closed_) return false;
    // A timeout returns true with the view still empty, which view_events turns into the
    // keep-alive comment.
    if (!changed_.wait_for(lock, timeout, [&] { return closed_ || has_news(cursor); })) return true;
    if (closed_) return false;
    if (!cursor.run_sent) {
        view.run = cursor.run_sent = true;
        view.scene = scene_;
        view.options = options_in_effect(output_);
    }
    if (begun_ && !cursor.image_sent) {
        view.image = cursor.image_sent = true;
        view.width = width_;
        view.height = height_;
        view.first_row = first_row_;
        view.last_row = last_row_;
        view.too_large = too_large_;
    }
    if (cursor.rows_sent < arrived_.size()) copy_rows(cursor, view);
    // Counts the rows this viewer was given, not those the writer has finished, so a slow viewer's
    // progress matches its picture.
    view.rows_done = static_cast<int>(cursor.rows_sent);
    view.rays = rays_;
    view.state = state_;
    view.elapsed = is_final(state_) || !begun_
                       ? elapsed_
                       : std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    // The end waits for the last row. Until then has_news stays true, so further calls return the
    // remaining batches without waiting.
    if (is_final(state_) && cursor.rows_sent == arrived_.size()) {
        view.end = cursor.end_sent = true;
        view.messages = messages_;
        view.report = report_;
    }
    return true;
}

bool Preview_Feed::finished_picture(std::vector<unsigned char>& rgb, int& width, int& height) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != Run_State::FINISHED || too_large_ || !begun_) return false;
    rgb = picture_;
    width = width_;
    height = height_;
    return true;
}

bool Preview_Feed::add_viewer(int limit)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Test and increment share one lock, so two viewers opening at once cannot both take the last
    // place. Pair remove_viewer with successful calls only.
    if (viewers_ >= limit) return false;
    ++viewers_;
    return true;
}

void Preview_Feed::remove_viewer()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        --viewers_;
    }
    changed_.notify_all();
}

void Preview_Feed::wait_for_viewers(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return viewers_ == 0; });
}

}  // namespace zorvex
