#include "preview/preview_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "preview/preview_events.h"
#include "preview/preview_page.h"
#include "preview/preview_png.h"
#include "preview/preview_token.h"

namespace zorvex {

namespace {

// Threads serving requests: every viewer's stream holds one while it lasts.
constexpr int SERVER_THREADS = MAX_PREVIEW_VIEWERS + 4;
// How long a viewer's stream waits for news before it sends a keep-alive comment.
constexpr std::chrono::milliseconds STREAM_WAIT{250};
// Requests are a line and a few headers; a connection that sends nothing is dropped.
constexpr std::size_t MAX_REQUEST_BODY = 1024;
constexpr time_t REQUEST_READ_SECONDS = 3;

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
    httplib::Server server;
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
    httplib::Server& server = parts_->server;
    server.new_task_queue = [] { return new httplib::ThreadPool(SERVER_THREADS); };
    // SO_REUSEADDR only: a port another program listens on stays taken.
    server.set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.set_payload_max_length(MAX_REQUEST_BODY);
    server.set_read_timeout(REQUEST_READ_SECONDS, 0);
    server.set_keep_alive_max_count(100);
    parts_->add_routes();
    errno = 0;
    const bool bound = port == 0 ? (parts_->port = server.bind_to_any_port(address)) > 0
                                 : server.bind_to_port(address, parts_->port = port);
    if (!bound) {
        why = errno != 0 ? std::strerror(errno) : "the address cannot be used";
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
}

}  // namespace zorvex
