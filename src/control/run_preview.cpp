/*
 * Ties the live preview to the course of a run. It is started from the options, then wrapped
 * around the render's row sink so that finished rows reach the page too, and at last told how the
 * run ended. When no preview is running, wrapping and ending change nothing.
 */
#include "control/run_preview.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/option_record.h"
#include "base/program_exit.h"
#include "base/statistics.h"
#include "control/statistics_report.h"
#include "platform/keyboard.h"
#include "preview/preview.h"

namespace zorvex {

namespace {

// The statistics report as it would be printed, for the page.
std::string report_text()
{
    std::string report;
    char* text = nullptr;
    std::size_t size = 0;
    if (std::FILE* memory = open_memstream(&text, &size)) {
        write_report(memory);
        // Closing flushes the stream and settles text and size, so it must come before they are
        // read.
        std::fclose(memory);
        report.assign(text, size);
    }
    // The memory stream leaves its buffer to the caller; text is still null if the stream never
    // opened, which free accepts.
    std::free(text);
    return report;
}

}  // namespace

void start_run_preview()
{
    start_preview(Options.Preview_Address, Options.Preview_Port, Options.Input_File_Name);
}

Row_Sink with_preview(Row_Sink file_rows, const Render_Settings& settings)
{
    if (!preview_running()) return file_rows;
    preview_render_begins(settings.image_width, settings.image_height, settings.first_row, settings.last_row);
    return [file_rows = std::move(file_rows)](const Colour* row, int line_number) {
        // The file sink may be empty, and calling an empty one would throw.
        if (file_rows) file_rows(row, line_number);
        preview_row(row, line_number, Statistics.Rays_Calculated);
    };
}

void end_preview(int status)
{
    if (!preview_running()) return;
    const Run_State state = status == 0                      ? Run_State::FINISHED
                            : status == EXIT_STATUS_KEY_STOP ? Run_State::STOPPED
                                                             : Run_State::FAILED;
    finish_preview(state, state == Run_State::FAILED ? std::string() : report_text());
    if (Options.Option_Flags & OPT_PAUSE) pause_until_key_or_signal();
    stop_preview();
}

}  // namespace zorvex
