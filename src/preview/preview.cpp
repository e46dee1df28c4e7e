/*
 * Ties the run to a feed, which collects rows and text, and a server that is given that feed to
 * show. start_preview builds both and then swaps the report streams for tees that copy their text
 * into the feed. The render calls pass size, rows and result on to the feed, and do nothing when
 * no preview runs. The calls belong in the order start, begin, rows, finish, stop, because the
 * output tee ends at begin and the feed is destroyed at stop.
 */
#include "preview/preview.h"

#include <cstdio>
#include <memory>

#include "base/report_streams.h"
#include "platform/console.h"
#include "preview/preview_server.h"
#include "preview/preview_token.h"
#include "preview/stream_tee.h"

namespace zorvex {

namespace {

// How long the end of the run waits for the open pages to be sent it.
constexpr std::chrono::milliseconds VIEWERS_GRACE{2000};
// Loopback, so unless an address is given only this machine can connect.
constexpr const char* DEFAULT_PREVIEW_ADDRESS = "127.0.0.1";

// The run's one preview: written by the main thread only (the server's threads reach
// the feed alone). Output_Tee stands in for Streams.Output from the start until the
// render begins (it catches the options line), Error_Tee for Streams.Error until the
// preview stops.
struct Preview_Record {
    // Declared before Server, so that it is destroyed after it: the server was given a reference
    // to this feed.
    std::unique_ptr<Preview_Feed> Feed;
    std::unique_ptr<Preview_Server> Server;
    std::FILE* Output_Tee = nullptr;
    std::FILE* Error_Tee = nullptr;
    std::FILE* Saved_Output = nullptr;
    std::FILE* Saved_Error = nullptr;
};

Preview_Record Preview;

bool is_loopback(const std::string& address)
{
    return address.rfind("127.", 0) == 0 || address == "::1" || address == "localhost";
}

std::string url_host(const std::string& address)
{
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

void start_tees()
{
    // The callbacks hold a reference to the feed, so both tees must be closed before it is
    // destroyed. A tee that cannot be opened stays null and its stream is left as it was.
    Preview_Feed& feed = *Preview.Feed;
    Preview.Saved_Output = Streams.Output;
    Preview.Saved_Error = Streams.Error;
    Preview.Output_Tee =
        open_stream_tee(Streams.Output, [&feed](const char* t, std::size_t n) { feed.add_output(t, n); });
    Preview.Error_Tee =
        open_stream_tee(Streams.Error, [&feed](const char* t, std::size_t n) { feed.add_messages(t, n); });
    if (Preview.Output_Tee) Streams.Output = Preview.Output_Tee;
    if (Preview.Error_Tee) Streams.Error = Preview.Error_Tee;
}

void end_output_tee()
{
    if (!Preview.Output_Tee) return;
    // The real stream goes back first, so that Streams.Output never names a closed file; fclose
    // then pushes out what the tee still buffers.
    Streams.Output = Preview.Saved_Output;
    std::fclose(Preview.Output_Tee);
    Preview.Output_Tee = nullptr;
}

void end_error_tee()
{
    if (!Preview.Error_Tee) return;
    Streams.Error = Preview.Saved_Error;
    std::fclose(Preview.Error_Tee);
    Preview.Error_Tee = nullptr;
}

}  // namespace

void start_preview(const std::string& address_option, int port, const std::string& scene_name)
{
    const std::string address = address_option.empty() ? DEFAULT_PREVIEW_ADDRESS : address_option;
    const std::string token = new_preview_token();
    if (token.empty()) {
        std::fprintf(Streams.Error,
                     "Warning: no random bytes for the preview's token; rendering without the preview.\n");
        return;
    }
    // Kept in locals until the server listens, so a failed start leaves preview_running() false.
    // Moving the pointers later does not move the feed, and the server's reference stays valid.
    auto feed = std::make_unique<Preview_Feed>();
    feed->set_scene(scene_name);
    auto server = std::make_unique<Preview_Server>(*feed, token);
    std::string module, why;
    if (!server->load(module, why)) {
        std::fprintf(Streams.Error,
                     "Warning: the preview module %s cannot be loaded (%s); rendering without the preview.\n",
                     module.c_str(), why.c_str());
        return;
    }
    if (!server->start(address, port > 0 ? port : 0, why)) {
        std::fprintf(Streams.Error,
                     "Warning: the preview cannot listen on %s port %d (%s); rendering without it.\n",
                     address.c_str(), port > 0 ? port : 0, why.c_str());
        return;
    }
    Preview.Feed = std::move(feed);
    Preview.Server = std::move(server);
    if (!is_loopback(address))
        std::fprintf(
            Streams.Error,
            "Warning: the preview listens on %s: anyone who can reach that address and knows the URL can "
            "watch the render.\n",
            address.c_str());
    // The port is asked of the server, since a requested port of 0 leaves the choice to it.
    console_printf("Preview: http://%s:%d/?k=%s\n", url_host(address).c_str(), Preview.Server->port(),
                   token.c_str());
    start_tees();
}

bool preview_running()
{
    return Preview.Server != nullptr;
}

void preview_render_begins(int width, int height, int first_row, int last_row)
{
    if (!preview_running()) return;
    end_output_tee();
    Preview.Feed->begin(width, height, first_row, last_row);
}

void preview_row(const Colour* row, int line_number, long rays)
{
    if (preview_running()) Preview.Feed->put_row(row, line_number, rays);
}

void finish_preview(Run_State state, const std::string& report)
{
    if (!preview_running()) return;
    // Does something only when the run ended before the render began, as preview_render_begins
    // otherwise closed this tee.
    end_output_tee();
    // Messages still buffered in the tee must reach the feed before it is told of the end.
    std::fflush(Streams.Error);
    Preview.Feed->finish(state, report);
}

void stop_preview()
{
    if (!preview_running()) return;
    // The server must still be running while viewers are sent the end. The error tee closes after
    // that but before the feed goes, because closing it can still write there.
    Preview.Feed->wait_for_viewers(VIEWERS_GRACE);
    Preview.Server->stop();
    end_error_tee();
    Preview.Server.reset();
    Preview.Feed.reset();
}

}  // namespace zorvex
