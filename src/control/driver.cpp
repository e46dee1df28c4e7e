#include "control/driver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <new>
#include <thread>

#include "base/library_files.h"
#include "base/program_exit.h"
#include "base/report_streams.h"
#include "base/statistics.h"
#include "base/status_file.h"
#include "control/band_file.h"
#include "control/continue_trace.h"
#include "control/echo_options.h"
#include "control/front_door.h"
#include "control/merge.h"
#include "control/option_defaults.h"
#include "control/option_files.h"
#include "control/option_words.h"
#include "control/output_format.h"
#include "control/run_preview.h"
#include "control/settings_resolution.h"
#include "control/statistics_report.h"
#include "control/usage.h"
#include "imagefile/dump_output.h"
#include "imagefile/png_output.h"
#include "imagefile/raw_output.h"
#include "imagefile/targa.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/stop_signals.h"
#include "render/frame.h"
#include "render/frame_slabs.h"
#include "render/progress_bar.h"
#include "render/render_loop.h"
#include "scene/parser.h"
#include "scene/scene_errors.h"
#include "scene/tokenizer.h"
#include "texture/noise.h"

namespace zorvex {

namespace {

// The resume record is rewritten at most this often (each rewrite is a file created and
// renamed), and after the first row.
constexpr std::chrono::milliseconds RESUME_RECORD_INTERVAL{200};

// Creates the output file handle for the chosen format and settles the file name.
void create_output_handle()
{
    switch (Options.Output_Format) {
        case 't':
        case 'T':
            Run.Output_File = new_targa_handle();
            break;
        case 'd':
        case 'D':
            Run.Output_File = new_dump_handle();
            break;
        case 'r':
        case 'R':
            Run.Output_File = new_raw_handle();
            break;
        case 'p':
        case 'P':
            Run.Output_File = new_png_handle();
            break;
        default:
            std::fprintf(Streams.Error, "Unrecognized output file format %c\n", Options.Output_Format);
            end_run(EXIT_STATUS_ERROR);
    }
    if (!Run.Output_File) end_run(EXIT_STATUS_ERROR);
    if (Options.Output_File_Name.empty()) Options.Output_File_Name = Run.Output_File->default_name();
}

// The file is to hold the rows of this render; read mode replaces that by what the file
// records.
int open_output(int mode)
{
    Run.Output_File->Y_Origin = Options.First_Row;
    Run.Output_File->End_Row = mode == OUTPUT_MODE_READ ? -1 : Options.Last_Row;
    return Run.Output_File->open(Options.Output_File_Name, Options.Image_Width, Options.Image_Height,
                                 Options.Output_Buffer_Size, mode);
}

void open_new_output()
{
    errno = 0;
    if (open_output(OUTPUT_MODE_WRITE) != 1) fail_opening_output(Options.Output_File_Name, errno);
}

// An antialiased render to a file keeps the resume record beside it.
bool keeps_resume_record()
{
    const int flags = Options.Option_Flags;
    return (flags & OPT_ANTIALIAS) && (flags & OPT_DISK_OUTPUT);
}

std::string resume_name()
{
    return resume_record_name(Options.Output_File_Name);
}

// What a resume record of this render must hold to be used.
Resume_Settings resume_settings()
{
    return {Options.Image_Width,   Options.Image_Height,      Options.First_Column,
            Options.Last_Column,   Options.Colour_Threshold,  (Options.Option_Flags & OPT_JITTER) ? 1 : 0,
            Options.Jitter_Amount, Options.Supersample_Depth, Run.Scene_Hash};
}

// +C, after the file's rows were read back (line_numbers: their image rows in file
// order): the rows to keep. With antialiasing that is up to the row the resume record
// names, when the record matches this render and names a row of the file; the rows after
// it (the record is rewritten at most every RESUME_RECORD_INTERVAL) are traced again.
// Without such a record every row is kept and the file's last row is traced again as the
// upper neighbour only, and a warning says so.
std::size_t rows_to_keep(const std::vector<int>& line_numbers)
{
    const std::size_t all = line_numbers.size();
    if (!keeps_resume_record() || all == 0 || line_numbers.back() + 1 >= Options.Last_Row) return all;
    Resume_Record record;
    const std::size_t entries = static_cast<std::size_t>(Options.Image_Width) + 1;
    if (read_resume_record(resume_name(), record) && record.settings == resume_settings() &&
        record.row.colours.size() == entries) {
        const auto named = std::find(line_numbers.begin(), line_numbers.end(), record.row.line_number);
        if (named != line_numbers.end()) {
            Run.Resumes = true;
            Run.Resume_From = std::move(record.row);
            return static_cast<std::size_t>(named - line_numbers.begin()) + 1;
        }
    }
    std::fprintf(Streams.Error,
                 "Warning: no matching resume record %s; the file's last row is traced again as the upper "
                 "neighbour of the first new row.\n",
                 resume_name().c_str());
    return all;
}

// The render's resume sink: keeps the row, and at most every RESUME_RECORD_INTERVAL the
// rows handed to the file reach the disk first, then the record names the last of them.
void write_resume_row(const Resume_Row& row)
{
    Run.Last_Resume_Row = row;
    const auto now = std::chrono::steady_clock::now();
    if (now < Run.Next_Resume_Record) return;
    Run.Next_Resume_Record = now + RESUME_RECORD_INTERVAL;
    // A record may only name rows that are in the file under its name.
    if (Run.Output_File->flush()) write_resume_record(resume_name(), resume_settings(), row);
}

// A render stopped by a key or a signal: the record names the last row in the (closed)
// file, so that +C traces nothing again.
void write_last_resume_row()
{
    if (keeps_resume_record() && Run.Last_Resume_Row.line_number >= 0)
        write_resume_record(resume_name(), resume_settings(), Run.Last_Resume_Row);
}

// The render buffers, the camera terms made on the render's threads.
void init_render_buffers_on_threads()
{
    init_render_buffers(static_cast<unsigned>(resolved_thread_count()));
}

// Opens the output file (new, or read back and reopened for appending with +C) and
// prepares the row buffers.
void prepare_output()
{
    if (!(Options.Option_Flags & OPT_DISK_OUTPUT)) {
        init_render_buffers_on_threads();
        return;
    }
    if (Options.Option_Flags & OPT_CONTINUE) {
        if (open_output(OUTPUT_MODE_READ) == 1) {
            // The file's size replaced the options' size: rows and columns follow it, and
            // a file that records the rows it holds ends where it says.
            recompute_row_column_limits();
            if (Run.Output_File->End_Row >= 0) Options.Last_Row = Run.Output_File->End_Row;
        } else {
            std::fprintf(Streams.Error, "Error opening continue trace output file\n");
            std::fprintf(Streams.Error, "Opening new output file %s.\n", Options.Output_File_Name.c_str());
            Options.Option_Flags &= ~OPT_CONTINUE;
            open_new_output();
        }
        init_render_buffers_on_threads();
        if (Options.Option_Flags & OPT_CONTINUE) {
            const std::vector<int> line_numbers = read_back_rows(*Run.Output_File);
            continue_after_rows(*Run.Output_File, line_numbers, rows_to_keep(line_numbers));
        }
        return;
    }
    open_new_output();
    std::remove(resume_name().c_str());  // a record of an earlier render
    init_render_buffers_on_threads();
}

// The render loop's row sink: writes each finished row to the output file; a row that
// cannot be written ends the run.
void write_output_row(const Colour* row, int line_number)
{
    if (Run.Output_File->write_line(row, line_number)) return;
    std::fprintf(Streams.Error, "Error writing output file\n");
    Run.Output_Failed = true;  // said once, also when closing fails as well
    end_run(EXIT_STATUS_ERROR);
}

// Parses the scene into the frame and sets Run.Scene_Hash. The scene file, the bulk of
// the bytes, is hashed on a thread of its own while the parser reads it; the files the
// parse opened after it (include files, pictures) are added afterwards in their order.
// The hash thread is detached and holds only its own copy of the name: when the parse
// ends the run (an error, or a stop signal, which ends the process at once) nothing
// waits for it or is left holding it.
void parse_and_hash_scene()
{
    forget_opened_library_files();
    open_scene_file(Options.Input_File_Name);
    std::promise<std::uint64_t> hash_promise;
    std::future<std::uint64_t> scene_file_hash = hash_promise.get_future();
    std::thread([scene_file = opened_library_files().front(), hash = std::move(hash_promise)]() mutable {
        hash.set_value(hash_of_files({scene_file}));
    }).detach();
    std::fprintf(Streams.Error, "Parsing...");
    write_status("w", "Parsing...\n");
    parse_scene();
    close_scene_file();
    const std::vector<std::string>& opened = opened_library_files();
    Run.Scene_Hash = hash_of_files({opened.begin() + 1, opened.end()}, scene_file_hash.get());
}

// The seconds of the start (parse and hierarchy) and of the trace, printed on the error
// stream at the end when the environment sets ZORVEX_TIMES (for the benchmarks).
struct Phase_Times {
    using Clock = std::chrono::steady_clock;
    Clock::time_point parse_start, parse_end, build_end;

    static double seconds(Clock::time_point from, Clock::time_point to)
    {
        return std::chrono::duration<double>(to - from).count();
    }
    void report() const
    {
        if (std::getenv("ZORVEX_TIMES") == nullptr) return;
        const Clock::time_point now = Clock::now();
        std::fprintf(Streams.Error, "Times: parse %.3f s, hierarchy %.3f s, trace %.3f s\n",
                     seconds(parse_start, parse_end), seconds(parse_end, build_end), seconds(build_end, now));
    }
};

void run_sequence(int argc, char** argv)
{
    Phase_Times times;
    answer_long_options(argc, argv);
    show_banner();
    if (argc == 1) show_usage();

    init_option_defaults();
    read_default_options();
    process_command_line(argc, argv);
    check_image_size();
    check_band_options();
    resolve_row_column_limits();

    if (Options.Option_Flags & OPT_DISK_OUTPUT) {
        settle_output_format();
        create_output_handle();
    }
    if (Options.Option_Flags & OPT_DISPLAY) start_run_preview();
    echo_options();

    times.parse_start = Phase_Times::Clock::now();
    parse_and_hash_scene();
    times.parse_end = Phase_Times::Clock::now();
    if (Options.Use_Bounding_Slabs) build_bounding_hierarchy();
    times.build_end = Phase_Times::Clock::now();
    if (Options.Band_Count > 0) {
        init_render_buffers_on_threads();
        init_noise();
        set_render_phase(true);  // a stop signal now ends the band at its next row
        render_band_file(resolve_render_settings());
        set_render_phase(false);
        return;
    }
    Band_File_List bands;
    if (Options.Merge_Bands) {
        bands = check_band_files();
        Options.Option_Flags &= ~OPT_CONTINUE;  // the merge writes the whole image
    }

    if (Options.Option_Flags & OPT_DISPLAY)
        console_printf("Rendering (use the -v switch to see rendering progress)...\n\r");

    prepare_output();
    init_noise();

    const Render_Settings settings = resolve_render_settings();
    Run.Start_Time = std::chrono::steady_clock::now();
    start_progress_bar(settings);
    const bool verbose = Options.Option_Flags & OPT_VERBOSE;
    if (verbose && Options.Verbose_Style != '1') console_printf("Rendering...\n");
    if (verbose && Options.Verbose_Style == '1')
        std::fprintf(Streams.Error, "Zorvex rendering %s to %s :\n", Options.Input_File_Name.c_str(),
                     Options.Output_File_Name.c_str());
    write_status("w", "Parsed ok. Now rendering %s to %s :\n", Options.Input_File_Name.c_str(),
                 Options.Output_File_Name.c_str());

    Run.Rendering = true;
    set_render_phase(true);
    Row_Sink rows = (Options.Option_Flags & OPT_DISK_OUTPUT) ? Row_Sink(write_output_row) : Row_Sink();
    rows = with_preview(std::move(rows), settings);
    if (Options.Merge_Bands)
        merge_band_files(bands, settings, rows);
    else
        render_image(settings, rows, Run.Resumes ? &Run.Resume_From : nullptr,
                     keeps_resume_record() ? Resume_Sink(write_resume_row) : Resume_Sink());
    set_render_phase(false);
    Run.Rendering = false;

    if (verbose && Options.Verbose_Style == '1') std::fprintf(Streams.Error, "\n");
    Run.Elapsed_Seconds = seconds_since_start();
    end_progress_bar(Run.Elapsed_Seconds);
    if (!close_output_file()) end_run(EXIT_STATUS_ERROR);
    if (keeps_resume_record()) std::remove(resume_name().c_str());  // the image is complete
    report_statistics();
    if (Options.Option_Flags & OPT_DEBUG)
        std::fprintf(Streams.Output, "Largest bounding slab queue: %ld\n", Statistics.Largest_Slab_Queue);
    times.report();
    write_status("a", "Done Tracing\n");
}

}  // namespace

void build_bounding_hierarchy()
{
    std::fprintf(Streams.Error, "Preprocessing...\n");
    switch (build_frame_slabs(static_cast<unsigned>(resolved_thread_count()))) {
        case Slab_Build_Result::BUILT:
            break;
        case Slab_Build_Result::NO_REFERENCE_MEMORY:
            scene_error("Failed to allocate bounding slab reference information\n");
        case Slab_Build_Result::NO_COMPOSITE_MEMORY:
            out_of_memory("composite");
    }
    Options.Use_Bounding_Slabs = Frame.Slabs.reference_count >= Options.Bounding_Threshold ? 1 : 0;
}

int run_program(int argc, char** argv)
{
    Run = Run_Record{};
    // Line by line, so that stdout's lines keep their place among the error stream's
    // when both go to the same file or pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    int status = 0;
    // The character set only: box drawing in UTF-8 under a UTF-8 locale; numbers are
    // still read and written with '.'.
    std::setlocale(LC_CTYPE, "");
    try {
        run_sequence(argc, argv);
    } catch (const Program_Exit& stop) {
        status = stop.status;
        // A key or a signal that stopped the render: the rows final so far reach the
        // file first, then the statistics are printed.
        // A merge stopped so leaves no image: only a whole one is ever written.
        if (status == EXIT_STATUS_KEY_STOP && Run.Rendering) {
            if (Options.Merge_Bands) {
                discard_output_file();
            } else {
                close_output_file();
                write_last_resume_row();
            }
            report_statistics();
        }
    } catch (const std::bad_alloc&) {
        // A scene or an option that asks for more memory than there is ends the run
        // with a message, like every other error, rather than aborting.
        std::fprintf(Streams.Error, "\nOut of memory.\n");
        status = EXIT_STATUS_ERROR;
    }
    erase_progress_bar();  // a stop or an error while rendering
    close_output_file();
    if (Run.Output_Failed) status = EXIT_STATUS_ERROR;
    end_preview(status);
    std::fflush(stdout);
    std::fflush(stderr);
    restore_keyboard();
    return status;
}

void leave_process(int status)
{
#if ZORVEX_FREE_AT_EXIT
    std::exit(status);
#else
    std::fflush(nullptr);
    std::_Exit(status);
#endif
}

}  // namespace zorvex
