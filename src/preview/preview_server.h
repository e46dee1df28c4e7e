// The preview's HTTP server (cpp-httplib): the page, the event stream and the finished
// picture, to requests that carry the run's token; nothing from the file system.
#pragma once

#include <memory>
#include <string>

#include "preview/preview_feed.h"

namespace zorvex {

// The most viewers watching at once; the event stream answers 503 beyond it.
constexpr int MAX_PREVIEW_VIEWERS = 16;

class Preview_Server {
   public:
    Preview_Server(Preview_Feed& feed, std::string token);
    ~Preview_Server();
    Preview_Server(const Preview_Server&) = delete;
    Preview_Server& operator=(const Preview_Server&) = delete;

    // Listens on the address and port (0: a free port) and serves on a thread of its
    // own. Answers false, with the reason in `why`, when it cannot.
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
