#include "control/merge.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/option_record.h"
#include "base/program_exit.h"
#include "base/report_streams.h"
#include "control/band_file.h"
#include "control/driver.h"
#include "control/run_output.h"
#include "control/settings_resolution.h"
#include "platform/keyboard.h"
#include "render/band_scan.h"
#include "render/decision_scan.h"
#include "render/frame.h"
#include "render/shading_state.h"

namespace zorvex {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Band_Entry {
    std::string name;
    Band_Header header;
};

[[noreturn]] void fail()
{
    end_run(EXIT_STATUS_ERROR);
}

// The names of the work directory's band files, sorted.
std::vector<std::string> band_file_names()
{
    std::vector<std::string> names;
    std::error_code error;
    // A directory that cannot be opened sets error and skips the loop, and a failed increment ends
    // it, so the one test after the loop catches both and a partial list is not used.
    std::filesystem::directory_iterator entries(Options.Work_Directory, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string file = entries->path().filename().string();
        if (file.starts_with("band-") && file.ends_with(".zvb"))
            names.push_back(Options.Work_Directory + "/" + file);
    }
    if (error) {
        std::fprintf(Streams.Error, "Cannot read the work directory %s\n", Options.Work_Directory.c_str());
        fail();
    }
    // Directory order is unspecified; sorting makes the file that is reported first the same from
    // run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// A band whose settings differ from this run's: the first setting that differs.
void check_settings(const Band_Entry& band, const Band_Settings& mine)
{
    const Band_Settings& theirs = band.header.settings;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        // Settings are matched by position and name, so one that is absent or stands elsewhere in
        // the file is reported with the value "?".
        const std::string value =
            i < theirs.size() && theirs[i].first == mine[i].first ? theirs[i].second : "?";
        if (value == mine[i].second) continue;
        std::fprintf(Streams.Error, "Band file %s differs in %s: %s, here %s\n", band.name.c_str(),
                     mine[i].first.c_str(), value.c_str(), mine[i].second.c_str());
        fail();
    }
}

// Rows from and on are in no band file: names the band of count that holds row from.
[[noreturn]] void report_missing(int from, int count)
{
    // Repeats the split the bands were made with: of 100 rows in 4 bands, a missing row 30 lies in
    // band 1, rows 25 to 50 exclusive, printed as 26 to 50. The plain message below serves when no
    // band of that split holds the row.
    for (int i = 0; i < count; ++i) {
        int first = 0;
        int last = 0;
        band_rows(i, count, first, last);
        if (first <= from && from < last) {
            std::fprintf(Streams.Error, "Band %d of %d (rows %d to %d) is missing from %s\n", i, count,
                         first + 1, last, Options.Work_Directory.c_str());
            fail();
        }
    }
    std::fprintf(Streams.Error, "Row %d is in no band file of %s\n", from + 1,
                 Options.Work_Directory.c_str());
    fail();
}

// The bands in row order must follow each other from First_Row to Last_Row.
void check_coverage(const std::vector<Band_Entry>& bands, int count)
{
    // The first row not yet covered. A band starting after it leaves a gap and one starting before
    // it overlaps: after a band ending at 50, one of rows 40 to 60 is reported as overlapping in
    // rows 41 to 50.
    int next_row = Options.First_Row;
    const Band_Entry* previous = nullptr;
    for (const Band_Entry& band : bands) {
        if (band.header.first_row > next_row) report_missing(next_row, band.header.count);
        if (band.header.first_row < next_row) {
            std::fprintf(Streams.Error, "Band files %s and %s overlap in rows %d to %d\n",
                         previous->name.c_str(), band.name.c_str(), band.header.first_row + 1,
                         std::min(next_row, band.header.last_row));
            fail();
        }
        next_row = band.header.last_row;
        previous = &band;
    }
    // A gap after the last band has no following header to take the count from, so the caller's
    // count is used.
    if (next_row < Options.Last_Row) report_missing(next_row, count);
}

[[noreturn]] void fail_damaged(const std::string& name, int y)
{
    std::fprintf(Streams.Error, "Band file %s is damaged at row %d\n", name.c_str(), y + 1);
    discard_output_file();
    fail();
}

[[noreturn]] void fail_damaged_header(const std::string& name)
{
    std::fprintf(Streams.Error, "Band file %s is damaged in its header\n", name.c_str());
    discard_output_file();
    fail();
}

// Opens a band file for the merge; one that cannot be read whole ends the run.
void open_band(Band_File_Reader& reader, const std::string& name)
{
    switch (reader.open(name)) {
        case Band_Open::OPENED:
            return;
        case Band_Open::INCOMPLETE:
            std::fprintf(Streams.Error, "Band file %s is incomplete\n", name.c_str());
            break;
        case Band_Open::DAMAGED:
            fail_damaged_header(name);
        case Band_Open::NOT_REGULAR:
            std::fprintf(Streams.Error, "Band file %s is not a regular file\n", name.c_str());
            break;
    }
    fail();
}

// With the settings agreeing, the header's rows must be those this run gives its band:
// inside the image and the selection, and in the row blocks of its band count.
void check_header_rows(const Band_Header& header, const std::string& name)
{
    int first = 0;
    int last = 0;
    band_rows(header.index, header.count, first, last);
    if (header.first_row != first || header.last_row != last) fail_damaged_header(name);
}

// Every row of the band reads whole and in order, up to its last row: a file damaged in
// its middle is refused before any output file is opened, so no image is written. The
// band of the first rows holds the row above them too when the render traces it (as
// the upper neighbour of an antialiased image's first row).
void check_rows_whole(Band_File_Reader& reader)
{
    const Band_Header& header = reader.header();
    if (header.first_row >= header.last_row) return;
    const std::size_t entries = static_cast<std::size_t>(Options.Image_Width) + 1;
    const Render_Settings settings = resolve_render_settings();
    const Render_Area area = make_render_area(settings, nullptr);
    const int first = header.first_row == area.first_row ? area.first_traced_row : header.first_row;
    Band_Row row;
    for (int y = first; y < header.last_row; ++y)
        if (!reader.read_row(row, entries) || row.line_number != y) fail_damaged(reader.name(), y);
}

// Reads the rows of the band files in order, one file open at a time.
class Band_Row_Reader {
   public:
    // Keeps a reference, so the list must outlive the reader.
    explicit Band_Row_Reader(const Band_File_List& files) : files_(files) {}

    void read(Band_Row& row, int y)
    {
        check_stop();  // a key or a signal stops the merge between rows
        const auto start = Clock::now();
        while (!open_ || y >= reader_.header().last_row) {
            if (next_ >= files_.size()) fail_without_row(y);
            if (reader_.open(files_[next_]) != Band_Open::OPENED) fail_damaged(files_[next_], y);
            ++next_;
            open_ = true;
        }
        const std::size_t entries = static_cast<std::size_t>(Options.Image_Width) + 1;
        if (!reader_.read_row(row, entries) || row.line_number != y) fail_damaged(reader_.name(), y);
        seconds += seconds_since(start);
    }

    double seconds = 0.0;

   private:
    // The row above an empty selection of rows, which no band holds.
    [[noreturn]] static void fail_without_row(int y)
    {
        std::fprintf(Streams.Error, "No band file in %s holds row %d\n", Options.Work_Directory.c_str(),
                     y + 1);
        fail();
    }

    const Band_File_List& files_;
    std::size_t next_ = 0;
    bool open_ = false;
    Band_File_Reader reader_;
};

}  // namespace

Band_File_List check_band_files()
{
    const Band_Settings mine = band_settings();
    std::vector<Band_Entry> bands;
    for (const std::string& name : band_file_names()) {
        Band_File_Reader reader;
        open_band(reader, name);
        bands.push_back({name, reader.header()});
        check_settings(bands.back(), mine);
        check_header_rows(reader.header(), name);
        check_rows_whole(reader);
    }
    if (bands.empty()) {
        std::fprintf(Streams.Error, "No band files in %s\n", Options.Work_Directory.c_str());
        fail();
    }
    const int count = bands.front().header.count;
    std::erase_if(bands,
                  [](const Band_Entry& band) { return band.header.first_row >= band.header.last_row; });
    std::sort(bands.begin(), bands.end(), [](const Band_Entry& a, const Band_Entry& b) {
        return a.header.first_row != b.header.first_row ? a.header.first_row < b.header.first_row
                                                        : a.header.last_row < b.header.last_row;
    });
    check_coverage(bands, count);
    Band_File_List files;
    for (const Band_Entry& band : bands) files.push_back(band.name);
    return files;
}

void merge_band_files(const Band_File_List& files, const Render_Settings& settings, const Row_Sink& rows)
{
    const auto start = Clock::now();
    init_shading_state(settings);
    Band_Row_Reader reader(files);
    double writing = 0.0;
    const Unforeseen_Supersamples unforeseen = scan_band_rows(
        settings, [&reader](Band_Row& row, int y) { reader.read(row, y); },
        [&](const Colour* row, int line_number) {
            const auto write_start = Clock::now();
            if (rows) rows(row, line_number);
            writing += seconds_since(write_start);
        });
    const double scan = seconds_since(start) - reader.seconds - unforeseen.seconds - writing;
    std::fprintf(Streams.Error,
                 "Merged %zu band files: reading %.3f s, scan %.3f s, %ld unforeseen supersamples %.3f s, "
                 "writing %.3f s\n",
                 files.size(), reader.seconds, scan, unforeseen.count, unforeseen.seconds, writing);
}

}  // namespace zorvex
