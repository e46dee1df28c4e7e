/*
 * Turns one view taken from the feed into Server-Sent Events text. Parts the view flags become
 * named events with a one-line JSON payload, and progress_fields gives "rows" and "end" the same
 * progress keys. Nothing is remembered here: what a viewer was already sent is tracked by its
 * cursor in Preview_Feed::take.
 */
#include "preview/preview_events.h"

#include <cstdio>

#include "platform/terminal.h"
#include "preview/preview_text.h"

namespace zorvex {

namespace {

const char* state_name(Run_State state)
{
    // Without a default case a compiler can warn about a new state that has no name here.
    switch (state) {
        case Run_State::FINISHED:
            return "finished";
        case Run_State::FAILED:
            return "failed";
        case Run_State::STOPPED:
            return "stopped";
        case Run_State::RENDERING:
            return "rendering";
        case Run_State::PARSING:
            break;
    }
    return "parsing";
}

void add_event(std::string& out, const char* name, const std::string& json)
{
    out += "event: ";
    out += name;
    // A raw newline in the payload would end the data line early; json_string escapes newlines,
    // and the blank line below closes the event.
    out += "\ndata: ";
    out += json;
    out += "\n\n";
}

std::string progress_fields(const Feed_View& view)
{
    char text[128];
    std::snprintf(text, sizeof text, "\"done\":%d,\"rays\":%ld,\"elapsed\":%.3f", view.rows_done, view.rays,
                  view.elapsed);
    return text;
}

}  // namespace

std::string view_events(const Feed_View& view)
{
    std::string out;
    if (view.run)
        add_event(
            out, "run",
            "{\"scene\":" + json_string(view.scene) + ",\"options\":" + json_string(view.options) + "}");
    if (view.image) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "{\"width\":%d,\"height\":%d,\"first\":%d,\"last\":%d,\"tooLarge\":%s}", view.width,
                      view.height, view.first_row, view.last_row, view.too_large ? "true" : "false");
        add_event(out, "image", text);
    }
    if (view.row_count > 0) {
        char text[64];
        // Stops after a comma so that progress_fields can follow: {"line":5,"count":2, then
        // "done":...
        std::snprintf(text, sizeof text, "{\"line\":%d,\"count\":%d,", view.first_line, view.row_count);
        add_event(out, "rows", text + progress_fields(view) + ",\"pixels\":\"" + base64(view.pixels) + "\"}");
    }
    // The report's high bytes are all read as code page 437 unless text_is_utf8() holds; the
    // messages are decided sequence by sequence.
    if (view.end)
        add_event(out, "end",
                  std::string("{\"state\":\"") + state_name(view.state) + "\"," + progress_fields(view) +
                      ",\"messages\":" + json_string(view.messages) +
                      ",\"report\":" + json_string(view.report, !text_is_utf8()) + "}");
    if (out.empty()) out = ":\n\n";
    return out;
}

}  // namespace zorvex
