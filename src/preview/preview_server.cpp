#include "preview/preview_server.h"

#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "preview/connection_gate.h"
#include "preview/preview_events.h"
#include "preview/preview_page.h"
#include "preview/preview_png.h"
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

}  // namespace

struct Preview_Server::Parts {
    Parts(Preview_Feed& feed_in, std::string token_in) : feed(feed_in), token(std::move(token_in)) {}

    Preview_Feed& feed;
    const std::string token;
    Gated_Server server;
    std::thread thread;
    int port = 0;
    std::mutex picture_mutex;
    std::string picture_png;  // encoded once, on the first request after the render

    httplib::Server::HandlerResponse check_request(const httplib::Request& request,
                                                   httplib::Response& response);
    void serve_events(httplib::Response& response);
    void serve_picture(httplib::Response& response);
    void add_routes();
};

httplib::Server::HandlerResponse Preview_Server::Parts::check_request(const httplib::Request& request,
                                                                      httplib::Response& response)
{
    if (request.method != "GET") {
        response.status = 405;
        response.set_header("Allow", "GET");
        return httplib::Server::HandlerResponse::Handled;
    }
    if (!token_matches(request.get_param_value("k"), token)) {
        response.status = 403;
        return httplib::Server::HandlerResponse::Handled;
    }
    set_safety_headers(response);
    return httplib::Server::HandlerResponse::Unhandled;
}

void Preview_Server::Parts::serve_events(httplib::Response& response)
{
    if (!feed.add_viewer(MAX_PREVIEW_VIEWERS)) {
        response.status = 503;
        return;
    }
    auto cursor = std::make_shared<Viewer_Cursor>();
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, cursor](std::size_t, httplib::DataSink& sink) {
            Feed_View view;
            if (!feed.take(*cursor, view, STREAM_WAIT)) {
                sink.done();
                return true;
            }
            const std::string text = view_events(view);
            return sink.write(text.data(), text.size());
        },
        [this](bool) { feed.remove_viewer(); });
}

void Preview_Server::Parts::serve_picture(httplib::Response& response)
{
    const std::lock_guard<std::mutex> lock(picture_mutex);
    if (picture_png.empty()) {
        std::vector<unsigned char> rgb;
        int width = 0, height = 0;
        if (feed.finished_picture(rgb, width, height)) picture_png = png_of_picture(rgb, width, height);
    }
    if (picture_png.empty()) {
        response.status = 404;
        return;
    }
    response.set_header("Content-Disposition", "attachment; filename=\"zorvex.png\"");
    response.set_content(picture_png, "image/png");
}

void Preview_Server::Parts::add_routes()
{
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        return check_request(request, response);
    });
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(preview_page_html(), "text/html; charset=utf-8");
    });
    server.Get("/events",
               [this](const httplib::Request&, httplib::Response& response) { serve_events(response); });
    server.Get("/picture.png",
               [this](const httplib::Request&, httplib::Response& response) { serve_picture(response); });
}

Preview_Server::Preview_Server(Preview_Feed& feed, std::string token)
    : parts_(std::make_unique<Parts>(feed, std::move(token)))
{
}

Preview_Server::~Preview_Server()
{
    stop();
}

bool Preview_Server::start(const std::string& address, int port, std::string& why)
{
    Gated_Server& server = parts_->server;
    // SO_REUSEADDR only: a port another program listens on stays taken.
    int listening = -1;
    server.set_socket_options([&listening](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = socket;
    });
    server.set_payload_max_length(MAX_REQUEST_BODY);
    parts_->add_routes();
    errno = 0;
    const bool bound = port == 0 ? (parts_->port = server.bind_to_any_port(address)) > 0
                                 : server.bind_to_port(address, parts_->port = port);
    if (!bound) {
        why = errno != 0 ? std::strerror(errno) : "the address cannot be used";
        return false;
    }
    // The library listens with a backlog of 5: a burst of connections (a page and its
    // stream, a few viewers reloading) would see connections refused and retried a
    // second later. Listening again on the same socket only makes its queue longer.
    if (listening >= 0) listen(listening, SOMAXCONN);
    if (!server.start_gate()) {
        why = std::strerror(errno);
        server.stop_gate();
        return false;
    }
    parts_->thread = std::thread([&server] { server.listen_after_bind(); });
    // stop() only ends a server that already runs.
    for (int i = 0; i < 1000 && !server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

int Preview_Server::port() const
{
    return parts_->port;
}

void Preview_Server::stop()
{
    if (!parts_->thread.joinable()) return;
    parts_->feed.close();
    parts_->server.stop();
    parts_->thread.join();
    parts_->server.stop_gate();
}

}  // namespace zorvex
