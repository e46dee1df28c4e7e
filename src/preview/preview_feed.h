// What the preview shows, shared by the thread that hands out the finished rows (the
// writer) and the server's threads (one per viewer).
//
// The writer never waits for a viewer: it copies each row into the picture kept here
// (allocated once, when the render begins) under a lock that viewers hold only to copy
// bytes out, never while they send. Each viewer keeps a cursor into the rows in the
// order they arrived and takes at most MAX_VIEW_PIXEL_BYTES of them at a time, so a slow
// viewer gets larger, coalesced updates, and its memory stays bounded.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/colour.h"

namespace zorvex {

enum class Run_State { PARSING, RENDERING, FINISHED, FAILED, STOPPED };

// The largest picture the preview keeps (3 bytes a pixel); a larger render is traced
// and written as usual, and the page says it is too large to show.
constexpr std::size_t MAX_PREVIEW_PICTURE_BYTES = std::size_t{256} << 20;
// The most pixel bytes one update carries to a viewer (at least one row).
constexpr std::size_t MAX_VIEW_PIXEL_BYTES = std::size_t{192} << 10;
// The messages of the run kept for the page: the last this many bytes.
constexpr std::size_t MAX_MESSAGE_BYTES = 16384;

// Where one viewer is: what it was sent so far.
struct Viewer_Cursor {
    bool run_sent = false;
    bool image_sent = false;
    std::size_t rows_sent = 0;
    bool end_sent = false;
};

// What a viewer is to be sent next, copied out of the feed.
struct Feed_View {
    bool run = false;  // scene and options
    std::string scene, options;
    bool image = false;  // the picture's size and rows
    int width = 0, height = 0, first_row = 0, last_row = 0;
    bool too_large = false;
    // Rows first_line, first_line + 1, ...: row_count rows of width x 3 bytes (RGB).
    int first_line = 0, row_count = 0;
    std::string pixels;
    int rows_done = 0;
    long rays = 0;
    double elapsed = 0.0;
    bool end = false;
    Run_State state = Run_State::PARSING;
    std::string messages, report;
};

class Preview_Feed {
   public:
    // The writer's side, in the order of a run.
    void set_scene(const std::string& name);
    // Text the run printed on its output and error streams.
    void add_output(const char* text, std::size_t size);
    void add_messages(const char* text, std::size_t size);
    // The render begins: rows first_row to last_row - 1 of a width x height picture.
    void begin(int width, int height, int first_row, int last_row);
    // A finished row (Width pixels, components in 0..1) and the rays traced so far.
    void put_row(const Colour* row, int line_number, long rays);
    void finish(Run_State state, const std::string& report);
    // The server stops: every viewer ends its stream.
    void close();

    // The viewers' side. Copies what the cursor has not been sent (an empty view when
    // nothing changed within the timeout); false once the viewer has been sent the end
    // or the feed was closed.
    bool take(Viewer_Cursor& cursor, Feed_View& view, std::chrono::milliseconds timeout);
    // The finished picture's RGB bytes and size; false before the render has finished.
    bool finished_picture(std::vector<unsigned char>& rgb, int& width, int& height) const;
    // How many viewers are watching now; add_viewer refuses one beyond `limit`.
    bool add_viewer(int limit);
    void remove_viewer();
    // Waits up to the timeout until no viewer is left (each was sent the end).
    void wait_for_viewers(std::chrono::milliseconds timeout);

   private:
    bool has_news(const Viewer_Cursor& cursor) const;
    void copy_rows(Viewer_Cursor& cursor, Feed_View& view) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
    int viewers_ = 0;
    std::string scene_;
    std::string output_;
    std::string messages_;
    Run_State state_ = Run_State::PARSING;
    bool begun_ = false;
    bool too_large_ = false;
    int width_ = 0, height_ = 0, first_row_ = 0, last_row_ = 0;
    std::vector<unsigned char> picture_;    // height x width x 3 bytes
    std::vector<int> arrived_;              // the line numbers of the rows, as they came
    std::vector<unsigned char> row_bytes_;  // the writer's one row, converted outside the lock
    long rays_ = 0;
    std::chrono::steady_clock::time_point started_;
    double elapsed_ = 0.0;  // frozen when the run ends
    std::string report_;
};

}  // namespace zorvex
