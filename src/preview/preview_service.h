// What the preview module (zorvex-preview.so, loaded only for +D) and the program say to
// each other. The module holds the HTTP server and the library it is built on; it calls
// the program only through Preview_Source's virtual functions, so it needs none of the
// program's symbols, and the program calls it only through the one function it exports.
#pragma once

#include <chrono>
#include <string>

#include "preview/preview_feed.h"

namespace zorvex {

// The most viewers watching at once; the event stream answers 503 beyond it.
constexpr int MAX_PREVIEW_VIEWERS = 16;

// The run's side: the feed the server's threads read.
class Preview_Source {
   public:
    // A viewer's stream opens; false when MAX_PREVIEW_VIEWERS already watch.
    virtual bool add_viewer() = 0;
    virtual void remove_viewer() = 0;
    // The next events for the viewer (a comment line when `wait` passed with no news);
    // false when the run has ended and the viewer was sent everything.
    virtual bool next_events(Viewer_Cursor& cursor, std::chrono::milliseconds wait, std::string& text) = 0;
    // The finished picture as a PNG file; empty while the render runs.
    virtual std::string picture_png() = 0;

   protected:
    ~Preview_Source() = default;
};

// The module's side: the server.
class Preview_Service {
   public:
    virtual ~Preview_Service() = default;
    // Listens on the address and port (0: a free port) and serves on a thread of its
    // own. Answers false, with the reason in `why`, when it cannot.
    virtual bool start(const std::string& address, int port, std::string& why) = 0;
    // The port it listens on.
    virtual int port() const = 0;
    // Stops listening and joins the server's threads (the source has ended every stream).
    virtual void stop() = 0;
};

// The function the module exports, by this name: a new server for the source, answering
// requests that carry the token.
using Make_Preview_Service = Preview_Service* (*)(Preview_Source& source, const std::string& token);
constexpr const char* MAKE_PREVIEW_SERVICE = "zorvex_make_preview_service";

}  // namespace zorvex
