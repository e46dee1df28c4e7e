// The preview's HTTP server: the page, the event stream and the finished picture, to
// requests that carry the run's token. The server itself is in the preview module
// (zorvex-preview.so), which is loaded only when a preview is asked for, so that a run
// without one never loads the HTTP library and what it needs.
#pragma once

#include <memory>
#include <string>

#include "preview/preview_feed.h"
#include "preview/preview_service.h"

namespace zorvex {

class Preview_Server {
   public:
    Preview_Server(Preview_Feed& feed, std::string token);
    ~Preview_Server();
    Preview_Server(const Preview_Server&) = delete;
    Preview_Server& operator=(const Preview_Server&) = delete;

    // Loads the module from its place beside the program (or where make install puts
    // it). Answers false, with the module's file and the loader's reason, when it cannot.
    bool load(std::string& module, std::string& why);
    // After load: listens on the address and port (0: a free port) and serves on a
    // thread of its own. Answers false, with the reason in `why`, when it cannot.
    bool start(const std::string& address, int port, std::string& why);
    // The port it listens on.
    int port() const;
    // Ends every stream, stops listening and joins the server's threads.
    void stop();

   private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace zorvex
