// The event stream's text (Server-Sent Events) for what a viewer is sent next.
#pragma once

#include <string>

#include "preview/preview_feed.h"

namespace zorvex {

// The events of the view, in this order: "run" (scene and options), "image" (size and
// rows), "rows" (consecutive rows as base64 RGB bytes, with the progress), "end" (how the
// run ended, its messages and report). A view with nothing in it gives a comment line,
// which keeps the connection alive and finds a viewer that has gone.
std::string view_events(const Feed_View& view);

}  // namespace zorvex
