// The preview module: the HTTP server of cpp-httplib, serving the page, the event stream
// and the finished picture to requests that carry the run's token; nothing from the file
// system. Only the function at the end is exported.
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <type_traits>

#include "preview/connection_gate.h"
#include "preview/preview_page.h"
#include "preview/preview_service.h"
#include "preview/preview_token.h"
#include "preview/request_stream.h"

namespace zorvex {

namespace {

// Threads serving requests whose head has arrived: every viewer's stream holds one
// while it lasts, the others answer at once.
constexpr int SERVER_THREADS = MAX_PREVIEW_VIEWERS + 4;
// How long a viewer's stream waits for news before it sends a keep-alive comment.
constexpr std::chrono::milliseconds STREAM_WAIT{250};
// How long a write to a viewer may wait for room before the viewer is dropped.
constexpr std::chrono::milliseconds WRITE_WAIT{5000};
// Requests are a line and a few headers.
constexpr std::size_t MAX_REQUEST_BODY = 1024;

// Runs the accepting thread's tasks on that thread: a task only hands the connection
// to the gate.
struct Inline_Tasks final : httplib::TaskQueue {
    void enqueue(std::function<void()> task) override { task(); }
    void shutdown() override {}
};

// The library's server, but its connections wait at the gate (not on a server thread)
// until their request's head arrived, and each connection carries one request.
class Gated_Server final : public httplib::Server {
   public:
    Gated_Server()
        : gate_([this](int socket, std::string head, std::chrono::steady_clock::time_point deadline) {
              workers_->enqueue([this, socket, head = std::move(head), deadline]() mutable {
                  serve_connection(socket, std::move(head), deadline);
              });
          })
    {
        new_task_queue = [] { return new Inline_Tasks; };
    }

    // Starts the gate and the server threads.
    bool start_gate()
    {
        workers_ = std::make_unique<httplib::ThreadPool>(SERVER_THREADS);
        return gate_.start();
    }
    // After the listening has ended: closes the waiting connections and lets the server
    // threads finish the requests they took.
    void stop_gate()
    {
        gate_.stop();
        if (workers_) workers_->shutdown();
        workers_.reset();
    }

   private:
    Connection_Gate gate_;
    std::unique_ptr<httplib::ThreadPool> workers_;

    bool process_and_close_socket(socket_t socket) override
    {
        gate_.admit(socket);
        return true;
    }

    void serve_connection(int socket, std::string head, std::chrono::steady_clock::time_point deadline)
    {
        Request_Stream stream(socket, std::move(head), deadline, WRITE_WAIT);
        bool closed = false;
        process_request(stream, true, closed, nullptr);
        shutdown(socket, SHUT_RDWR);
        close(socket);
    }
};

// The responses the page's own script never needs to guess about: no caching, no
// referrer (the token is in the address), nothing but the page's own script and style.
void set_safety_headers(httplib::Response& response)
{
    response.set_header("Cache-Control", "no-store");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                        "connect-src 'self'; img-src 'self' data: blob:");
}

class Http_Server final : public Preview_Service {
   public:
    Http_Server(Preview_Source& source, std::string token) : source_(source), token_(std::move(token)) {}
    ~Http_Server() override { stop(); }

    bool start(const std::string& address, int port, std::string& why) override;
    int port() const override { return port_; }
    void stop() override;

   private:
    Preview_Source& source_;
    const std::string token_;
    Gated_Server server_;
    std::thread thread_;
    int port_ = 0;

    httplib::Server::HandlerResponse check_request(const httplib::Request& request,
                                                   httplib::Response& response);
    void serve_events(httplib::Response& response);
    void serve_picture(httplib::Response& response);
    void add_routes();
};

httplib::Server::HandlerResponse Http_Server::check_request(const httplib::Request& request,
                                                            httplib::Response& response)
{
    if (request.method != "GET") {
        response.status = 405;
        response.set_header("Allow", "GET");
        return httplib::Server::HandlerResponse::Handled;
    }
    if (!token_matches(request.get_param_value("k"), token_)) {
        response.status = 403;
        return httplib::Server::HandlerResponse::Handled;
    }
    set_safety_headers(response);
    return httplib::Server::HandlerResponse::Unhandled;
}

void Http_Server::serve_events(httplib::Response& response)
{
    if (!source_.add_viewer()) {
        response.status = 503;
        return;
    }
    auto cursor = std::make_shared<Viewer_Cursor>();
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, cursor](std::size_t, httplib::DataSink& sink) {
            std::string text;
            if (!source_.next_events(*cursor, STREAM_WAIT, text)) {
                sink.done();
                return true;
            }
            return sink.write(text.data(), text.size());
        },
        [this](bool) { source_.remove_viewer(); });
}

void Http_Server::serve_picture(httplib::Response& response)
{
    const std::string picture = source_.picture_png();
    if (picture.empty()) {
        response.status = 404;
        return;
    }
    response.set_header("Content-Disposition", "attachment; filename=\"zorvex.png\"");
    response.set_content(picture, "image/png");
}

void Http_Server::add_routes()
{
    server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        return check_request(request, response);
    });
    server_.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(preview_page_html(), "text/html; charset=utf-8");
    });
    server_.Get("/events",
                [this](const httplib::Request&, httplib::Response& response) { serve_events(response); });
    server_.Get("/picture.png",
                [this](const httplib::Request&, httplib::Response& response) { serve_picture(response); });
}

bool Http_Server::start(const std::string& address, int port, std::string& why)
{
    // SO_REUSEADDR only: a port another program listens on stays taken.
    int listening = -1;
    server_.set_socket_options([&listening](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = socket;
    });
    server_.set_payload_max_length(MAX_REQUEST_BODY);
    add_routes();
    errno = 0;
    const bool bound = port == 0 ? (port_ = server_.bind_to_any_port(address)) > 0
                                 : server_.bind_to_port(address, port_ = port);
    if (!bound) {
        why = errno != 0 ? std::strerror(errno) : "the address cannot be used";
        return false;
    }
    // The library listens with a backlog of 5: a burst of connections (a page and its
    // stream, a few viewers reloading) would see connections refused and retried a
    // second later. Listening again on the same socket only makes its queue longer.
    if (listening >= 0) listen(listening, SOMAXCONN);
    if (!server_.start_gate()) {
        why = std::strerror(errno);
        server_.stop_gate();
        return false;
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only ends a server that already runs.
    for (int i = 0; i < 1000 && !server_.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void Http_Server::stop()
{
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
    server_.stop_gate();
}

}  // namespace

}  // namespace zorvex

// The module's one export, looked up by the program under MAKE_PREVIEW_SERVICE.
extern "C" __attribute__((visibility("default"))) zorvex::Preview_Service* zorvex_make_preview_service(
    zorvex::Preview_Source& source, const std::string& token)
{
    return new zorvex::Http_Server(source, token);
}
static_assert(std::is_same_v<decltype(&zorvex_make_preview_service), zorvex::Make_Preview_Service>);
