// The live preview (+D): a web page that shows the picture while it is traced.
//
// The driver starts it before the scene is read, hands it the render's size and then
// every finished row after the file's sink took it, and ends it with how the run ended.
// The preview never changes what the run writes or prints on its output stream: the
// page's URL, and a warning when it cannot be served, are its only lines (the console
// and the error stream).
#pragma once

#include <string>

#include "base/colour.h"
#include "preview/preview_feed.h"

namespace zorvex {

// Listens on the address (empty: 127.0.0.1) and port (0 or below: a free one) and
// prints "Preview: http://ADDRESS:PORT/?k=TOKEN" on the console; from now on the page
// also shows what the run prints on the error stream, and its options line. When it
// cannot listen, one warning says why and the run goes on without it.
void start_preview(const std::string& address, int port, const std::string& scene_name);
// True between a start_preview that listens and stop_preview.
bool preview_running();
// The render begins: rows first_row to last_row - 1 of a width x height picture.
void preview_render_begins(int width, int height, int first_row, int last_row);
// A finished row (components in 0..1), with the rays traced so far; never waits for a
// viewer.
void preview_row(const Colour* row, int line_number, long rays);
// How the run ended, with the statistics report's text (empty when there is none).
void finish_preview(Run_State state, const std::string& report);
// Sends the end to the viewers (waiting for them a moment), stops the server and gives
// the report streams back.
void stop_preview();

}  // namespace zorvex
