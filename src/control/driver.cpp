#include "control/driver.h"

#include <cstdio>
#include <new>

#include "control/options.h"
#include "base/program_exit.h"
#include "base/report_streams.h"
#include "control/statistics_report.h"
#include "imagefile/targa.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "texture/noise.h"
#include "render/render_loop.h"
#include "render/frame.h"
#include "scene/parser.h"
#include "scene/tokenizer.h"

namespace zorvex {

namespace {

[[noreturn]] void stop_run()
{
    close_output_file();
    end_run(EXIT_STATUS_ERROR);
}

// Creates the output file handle for the chosen format and settles the file name.
void create_output_handle()
{
    switch (Options.Output_Format) {
        case 't':
        case 'T':
            Run.Output_File = new_targa_handle();
            break;
        default:
            std::fprintf(Streams.Error, "Unrecognized output file format %c\n", Options.Output_Format);
            stop_run();
    }
    if (!Run.Output_File) stop_run();
    if (Options.Output_File_Name.empty()) Options.Output_File_Name = Run.Output_File->default_name();
}

int open_output(int mode)
{
    return Run.Output_File->open(Options.Output_File_Name, Frame.Image_Width, Frame.Image_Height,
                                 Options.Output_Buffer_Size, mode);
}

void open_new_output()
{
    if (open_output(OUTPUT_MODE_WRITE) != 1) {
        std::fprintf(Streams.Error, "Error opening output file\n");
        stop_run();
    }
}

// Opens the output file (new, or read back and reopened for appending with +C) and
// prepares the row buffers.
void prepare_output()
{
    if (!(Options.Option_Flags & OPT_DISK_OUTPUT)) {
        init_render_buffers();
        return;
    }
    if (Options.Option_Flags & OPT_CONTINUE) {
        if (open_output(OUTPUT_MODE_READ) == 1) {
            // The file's size replaced the options' size: rows and columns follow it.
            recompute_row_column_limits();
        } else {
            std::fprintf(Streams.Error, "Error opening continue trace output file\n");
            std::fprintf(Streams.Error, "Opening new output file %s.\n", Options.Output_File_Name.c_str());
            Options.Option_Flags &= ~OPT_CONTINUE;
            open_new_output();
        }
        init_render_buffers();
        if (Options.Option_Flags & OPT_CONTINUE) read_partial_image();
        return;
    }
    open_new_output();
    init_render_buffers();
}

void run_sequence(int argc, char** argv)
{
    show_banner();
    if (argc == 1) show_usage();

    init_option_defaults();
    read_default_options();
    process_command_line(argc, argv);
    check_image_size();
    resolve_row_column_limits();

    if (Options.Option_Flags & OPT_DISK_OUTPUT) create_output_handle();
    echo_options();

    open_scene_file(Options.Input_File_Name);
    std::fprintf(Streams.Error, "Parsing...");
    write_status("w", "Parsing...\n");
    parse_scene();
    close_scene_file();

    if (Options.Option_Flags & OPT_DISPLAY)
        console_printf("Rendering (use the -v switch to see rendering progress)...\n\r");

    prepare_output();
    init_noise();

    Run.Start_Time = std::time(nullptr);
    const bool verbose = Options.Option_Flags & OPT_VERBOSE;
    if (verbose && Options.Verbose_Style != '1') console_printf("Rendering...\n");
    if (verbose && Options.Verbose_Style == '1')
        std::fprintf(Streams.Error, "Zorvex rendering %s to %s :\n", Options.Input_File_Name.c_str(),
                     Options.Output_File_Name.c_str());
    write_status("w", "Parsed ok. Now rendering %s to %s :\n", Options.Input_File_Name.c_str(),
                 Options.Output_File_Name.c_str());

    render_image();

    if (verbose && Options.Verbose_Style == '1') std::fprintf(Streams.Error, "\n");
    Run.Elapsed_Seconds = std::difftime(std::time(nullptr), Run.Start_Time);
    if (!close_output_file()) end_run(EXIT_STATUS_ERROR);
    report_statistics();
    write_status("a", "Done Tracing\n");
}

}  // namespace

int run_program(int argc, char** argv)
{
    Run = Run_Record{};
    // Line by line, so that stdout's lines keep their place among the error stream's
    // when both go to the same file or pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    int status = 0;
    try {
        run_sequence(argc, argv);
    } catch (const Program_Exit& stop) {
        status = stop.status;
    } catch (const std::bad_alloc&) {
        // A scene or an option that asks for more memory than there is ends the run
        // with a message, like every other error, rather than aborting.
        std::fprintf(Streams.Error, "\nOut of memory.\n");
        status = EXIT_STATUS_ERROR;
    }
    close_output_file();
    if (Run.Output_Failed) status = EXIT_STATUS_ERROR;
    std::fflush(stdout);
    std::fflush(stderr);
    restore_keyboard();
    return status;
}

}  // namespace zorvex
