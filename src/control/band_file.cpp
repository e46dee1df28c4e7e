#include "control/band_file.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <type_traits>

#include "base/option_record.h"
#include "base/program_exit.h"
#include "base/regular_file.h"
#include "base/report_streams.h"
#include "base/statistics.h"
#include "control/driver.h"
#include "render/frame.h"
#include "render/render_loop.h"
#include "render/shading_state.h"
#include "scene/scene_language.h"

namespace zorvex {

namespace {

constexpr char BAND_MAGIC[] = "Zorvex band file 2\n";
constexpr char HEADER_END[] = "end of header\n";
// The header's last line before HEADER_END: the CRC-32 of the header's lines above it.
constexpr char HEADER_CHECK[] = "header check ";
// scripts/zorvex-farm looks for this closing line and band_file_name's names too;
// tests/farm_band_format_test.py fails when it no longer finds the files written here.
constexpr char BAND_END[] = "end of band file\n";
constexpr std::size_t BAND_END_LENGTH = sizeof BAND_END - 1;
// A header line is never longer (a setting's value is a few numbers).
constexpr int MAX_HEADER_LINE = 512;
// Entries a row may hold: the widest image and one entry more.
constexpr std::uint32_t MAX_ROW_ENTRIES = MAX_IMAGE_SIZE + 1;
// A counter of one row or supersample is never larger (2^40: far more rays than a row
// traces); a band file that says more, or a negative count, is damaged.
constexpr std::int64_t MAX_ROW_COUNTER = std::int64_t{1} << 40;
// Colours are copied as raw bytes, so another member or padding would change the row layout.
static_assert(std::is_trivially_copyable_v<Colour> && sizeof(Colour) == 4 * sizeof(double),
              "band files hold colours as four doubles");

// Every counter of the statistics record, in the record's order: the summed ones and
// the largest slab queue.
constexpr std::size_t COUNTER_COUNT = std::size(SUMMED_STATISTICS) + 1;
// The place i is itself stored in the file, so reordering SUMMED_STATISTICS changes what the
// places in existing files mean.
Statistics_Counter counter_at(std::size_t i)
{
    return i < std::size(SUMMED_STATISTICS) ? SUMMED_STATISTICS[i] : &Statistics_Record::Largest_Slab_Queue;
}

// A double in the fewest digits that read back as the same number (0.1 as "0.1").
std::string exact(double value)
{
    char text[64];
    // Tries 15 and then 16 digits; 17 are enough for any finite double, so the last attempt needs
    // no test.
    for (int digits = 15; digits < 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) return text;
    }
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string number(long value)
{
    return std::to_string(value);
}

// Bytes of the counters at most: their count, then a place and a value for each.
constexpr std::size_t MAX_COUNTER_BYTES = 1 + COUNTER_COUNT * (1 + sizeof(std::int64_t));
// Bytes of a row at most: its number and entry count, centres and counters, the
// supersample count and a supersample for every entry.
constexpr std::size_t MAX_ROW_BYTES =
    3 * sizeof(std::uint32_t) + MAX_COUNTER_BYTES +
    MAX_ROW_ENTRIES * (2 * sizeof(Colour) + sizeof(std::int32_t) + MAX_COUNTER_BYTES);

// The CRC-32 of a row's bytes, written after them, and of the header's lines: a band
// file spoilt anywhere (a disk or a copy gone wrong) is refused instead of merged into
// a wrong image.
std::uint32_t crc_of(const void* bytes, std::size_t size)
{
    return static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), static_cast<const Bytef*>(bytes), static_cast<uInt>(size)));
}

// A row's bytes, made in memory and written with one call.

class Row_Writer {
   public:
    bool write(std::FILE* file, const Band_Row& row)
    {
        bytes_.clear();
        put(static_cast<std::int32_t>(row.line_number));
        put(static_cast<std::uint32_t>(row.centres.size()));
        for (const Colour& centre : row.centres) put(centre);
        put_counters(row.centre_counters);
        put(static_cast<std::uint32_t>(row.supersamples.size()));
        for (const auto& [x, sample] : row.supersamples) {
            put(static_cast<std::int32_t>(x));
            put(sample.colour);
            put_counters(sample.counters);
        }
        const auto size = static_cast<std::uint32_t>(bytes_.size());
        const std::uint32_t check = crc_of(bytes_.data(), size);
        return std::fwrite(&size, sizeof size, 1, file) == 1 &&
               std::fwrite(bytes_.data(), 1, bytes_.size(), file) == bytes_.size() &&
               std::fwrite(&check, sizeof check, 1, file) == 1;
    }

   private:
    template <typename T>
    void put(const T& value)
    {
        const auto* first = reinterpret_cast<const unsigned char*>(&value);
        bytes_.insert(bytes_.end(), first, first + sizeof value);
    }

    // Stores only the counters that are not zero, each behind its place. Two used counters take 1
    // + 2 x 9 = 19 bytes, where all 39 values would take 312.
    void put_counters(const Statistics_Record& counters)
    {
        std::uint8_t used = 0;
        for (std::size_t i = 0; i < COUNTER_COUNT; ++i) used += counters.*counter_at(i) != 0 ? 1 : 0;
        put(used);
        for (std::size_t i = 0; i < COUNTER_COUNT; ++i) {
            const std::int64_t value = counters.*counter_at(i);
            if (value == 0) continue;
            put(static_cast<std::uint8_t>(i));
            put(value);
        }
    }

    std::vector<unsigned char> bytes_;
};

// Takes the values of a row's bytes in order; every take checks that the bytes hold it.
class Row_Cursor {
   public:
    Row_Cursor(const unsigned char* first, std::size_t size) : at_(first), end_(first + size) {}

    template <typename T>
    bool get(T& value)
    {
        // Compares with the bytes left instead of moving the pointer first, so it never points
        // past the end.
        if (static_cast<std::size_t>(end_ - at_) < sizeof value) return false;
        // Values follow one another without padding, so at_ may not be aligned for T and has to be
        // copied from.
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return true;
    }

    bool get_counters(Statistics_Record& counters)
    {
        counters = Statistics_Record{};
        std::uint8_t used = 0;
        if (!get(used) || used > COUNTER_COUNT) return false;
        for (std::uint8_t n = 0; n < used; ++n) {
            std::uint8_t i = 0;
            std::int64_t value = 0;
            if (!get(i) || !get(value) || i >= COUNTER_COUNT || value < 0 || value > MAX_ROW_COUNTER)
                return false;
            counters.*counter_at(i) = static_cast<long>(value);
        }
        return true;
    }

    bool get_colour(Colour& colour) { return get(colour) && colour_is_number(colour); }
    bool at_end() const { return at_ == end_; }

   private:
    static bool colour_is_number(const Colour& c)
    {
        return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) &&
               std::isfinite(c.filter);
    }

    const unsigned char* at_;
    const unsigned char* end_;
};

// Reads the fields in the order Row_Writer::write puts them. On false the row may be partly filled
// and must not be used.
bool parse_row(Row_Cursor& bytes, Band_Row& row, std::size_t entries)
{
    std::int32_t line_number = 0;
    std::uint32_t count = 0;
    // The count is compared before anything is resized, so the caller's entries, not the file,
    // sets the size of the row.
    if (!bytes.get(line_number) || !bytes.get(count) || count != entries) return false;
    row.line_number = line_number;
    row.centres.resize(entries);
    for (Colour& centre : row.centres)
        if (!bytes.get_colour(centre)) return false;
    if (!bytes.get_counters(row.centre_counters) || !bytes.get(count) || count > entries) return false;
    row.supersamples.resize(count);
    for (auto& [x, sample] : row.supersamples) {
        std::int32_t column = 0;
        // A column is an index from 0 within the row's entries; the sign is tested before the
        // cast, which would turn -1 into a huge number.
        if (!bytes.get(column) || column < 0 || static_cast<std::size_t>(column) >= entries) return false;
        if (!bytes.get_colour(sample.colour) || !bytes.get_counters(sample.counters)) return false;
        x = column;
    }
    // Bytes left over mean that the layout differs from the one expected, so the row is refused.
    return bytes.at_end();
}

// The header's check line for the lines above it.
std::string header_check_line(const std::string& lines)
{
    char check[32];
    std::snprintf(check, sizeof check, "%08" PRIx32, crc_of(lines.data(), lines.size()));
    return HEADER_CHECK + std::string(check);
}

bool put_header(std::FILE* file, const Band_Header& header)
{
    char band[96];
    std::snprintf(band, sizeof band, "band %d of %d, rows %d %d\n", header.index, header.count,
                  header.first_row, header.last_row);
    std::string lines = BAND_MAGIC + std::string(band);
    for (const auto& [name, value] : header.settings) lines += name + "=" + value + "\n";
    lines += header_check_line(lines) + "\n" + HEADER_END;
    return std::fputs(lines.c_str(), file) >= 0;
}

// A header line without its newline; false at the end of the file or past the limit.
bool get_line(std::FILE* file, std::string& line)
{
    char text[MAX_HEADER_LINE];
    if (std::fgets(text, sizeof text, file) == nullptr) return false;
    const std::size_t length = std::strlen(text);
    // A missing newline means that the line was longer than the buffer or the file ended inside
    // it. The longest line accepted has 510 characters before its newline.
    if (length == 0 || text[length - 1] != '\n') return false;
    line.assign(text, length - 1);
    return true;
}

// The header's own values agree: a band of the count, its rows in order.
bool header_in_order(const Band_Header& header)
{
    return header.count >= 1 && header.count <= MAX_BAND_COUNT && header.index >= 0 &&
           header.index < header.count && header.first_row >= 0 && header.first_row <= header.last_row &&
           header.last_row <= MAX_IMAGE_SIZE;
}

// Reads the header up to its closing line: INCOMPLETE when a line is missing or cut
// short, DAMAGED when its check line does not match the lines above it or its values
// disagree.
Band_Open get_header(std::FILE* file, Band_Header& header)
{
    std::string line;
    if (!get_line(file, line) || line + "\n" != BAND_MAGIC) return Band_Open::INCOMPLETE;
    std::string lines = BAND_MAGIC;
    if (!get_line(file, line)) return Band_Open::INCOMPLETE;
    lines += line + "\n";
    char rest = '\0';
    if (std::sscanf(line.c_str(), "band %d of %d, rows %d %d%c", &header.index, &header.count,
                    &header.first_row, &header.last_row, &rest) != 4)
        return Band_Open::DAMAGED;
    header.settings.clear();
    while (get_line(file, line)) {
        if (line.starts_with(HEADER_CHECK)) {
            const bool whole = line == header_check_line(lines) && get_line(file, line) &&
                               line + "\n" == HEADER_END && header_in_order(header);
            return whole ? Band_Open::OPENED : Band_Open::DAMAGED;
        }
        lines += line + "\n";
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) return Band_Open::DAMAGED;
        header.settings.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    return Band_Open::INCOMPLETE;
}

// Whether the file ends with the closing line (a band cut short does not).
bool ends_whole(std::FILE* file)
{
    // The position is kept because the check jumps to the end, while read_row must go on directly
    // after the header.
    const long start = std::ftell(file);
    char end[BAND_END_LENGTH];
    const bool whole = std::fseek(file, -static_cast<long>(BAND_END_LENGTH), SEEK_END) == 0 &&
                       std::fread(end, 1, BAND_END_LENGTH, file) == BAND_END_LENGTH &&
                       std::memcmp(end, BAND_END, BAND_END_LENGTH) == 0;
    return std::fseek(file, start, SEEK_SET) == 0 && whole;
}

// end_run throws, so the Temporary_Band_File in render_band_file is destroyed on the way out and
// its file removed.
[[noreturn]] void fail_writing(const std::string& name)
{
    std::fprintf(Streams.Error, "Error writing band file %s\n", name.c_str());
    end_run(EXIT_STATUS_ERROR);
}

// The band file under its temporary name: removed unless renamed to the band's name, so
// a band that stops early (an error, a key, a signal) leaves nothing behind.
class Temporary_Band_File {
   public:
    explicit Temporary_Band_File(const std::string& name) : name_(name)
    {
        file_.reset(std::fopen(name_.c_str(), "wb"));
    }
    ~Temporary_Band_File()
    {
        // Closes the stream before the name is removed.
        file_.reset();
        if (!renamed_) std::remove(name_.c_str());
    }
    Temporary_Band_File(const Temporary_Band_File&) = delete;
    Temporary_Band_File& operator=(const Temporary_Band_File&) = delete;

    std::FILE* file() const { return file_.get(); }

    // Closes the file and gives it its final name; false when either fails.
    bool close_as(const std::string& name)
    {
        // Buffered bytes may fail only when flushed or closed, so both results count. release
        // gives up ownership first, so the destructor does not close the stream a second time.
        if (std::fflush(file_.get()) != 0 || std::fclose(file_.release()) != 0) return false;
        // The final name appears only now, so a file found under it has been written and closed
        // completely.
        renamed_ = std::rename(name_.c_str(), name.c_str()) == 0;
        return renamed_;
    }

   private:
    std::string name_;
    std::unique_ptr<std::FILE, File_Closer> file_;
    bool renamed_ = false;
};

}  // namespace

Band_Settings band_settings()
{
    const int flags = Options.Option_Flags;
    char scene[32];
    std::snprintf(scene, sizeof scene, "%016" PRIx64, Run.Scene_Hash);
    return {
        {"size", number(Options.Image_Width) + "x" + number(Options.Image_Height)},
        {"rows", number(Options.First_Row) + " " + number(Options.Last_Row)},
        {"columns", number(Options.First_Column) + " " + number(Options.Last_Column)},
        {"antialiasing", (flags & OPT_ANTIALIAS) ? exact(Options.Colour_Threshold) : "off"},
        {"jitter", (flags & OPT_JITTER) ? exact(Options.Jitter_Amount) : "off"},
        {"supersample depth", number(Options.Supersample_Depth)},
        {"quality", number(Options.Quality_Level)},
        {"bounding slabs", number(Options.Use_Bounding_Slabs)},
        {"clock", exact(Options.Clock_Value)},
        {"case sensitivity", number(Language.Case_Sensitivity)},
        {"language version", exact(Language.Version)},
        {"scene", scene},
    };
}

// Gives band index the rows from first up to but not including last. Ten rows in 3 bands give 0 to
// 3, 3 to 6 and 6 to 10: each band ends where the next begins, so no row is lost or doubled.
// Last_Row must already be a real row, as the default -1 yields no rows.
void band_rows(int index, int count, int& first, int& last)
{
    // The product below needs 64 bits: 100000 bands times 65535 rows is about 6.6e9.
    const long long rows = std::max(Options.Last_Row - Options.First_Row, 0);
    const long long bands = std::min<long long>(count, rows);
    // With more bands than rows, the first ones get one row each and the rest are empty. With no
    // rows, bands is 0 and this return also avoids dividing by it.
    if (index >= bands) {
        first = last = Options.Last_Row;
        return;
    }
    first = Options.First_Row + static_cast<int>(index * rows / bands);
    last = Options.First_Row + static_cast<int>((index + 1) * rows / bands);
}

std::string band_file_name(int index, int count)
{
    return Options.Work_Directory + "/band-" + std::to_string(index) + "-of-" + std::to_string(count) +
           ".zvb";
}

void render_band_file(const Render_Settings& settings)
{
    Band_Header header{Options.Band_Index, Options.Band_Count, 0, 0, band_settings()};
    band_rows(header.index, header.count, header.first_row, header.last_row);
    const std::string name = band_file_name(header.index, header.count);
    std::error_code ignored;  // a directory that cannot be made fails at the file
    std::filesystem::create_directories(Options.Work_Directory, ignored);
    Temporary_Band_File band(name + ".part" + std::to_string(getpid()));
    if (!band.file() || !put_header(band.file(), header)) fail_writing(name);
    init_shading_state(settings);
    Row_Writer writer;
    render_band_rows(settings, header.first_row, header.last_row, [&](const Band_Row& row) {
        if (!writer.write(band.file(), row)) fail_writing(name);
    });
    if (std::fputs(BAND_END, band.file()) < 0 || !band.close_as(name)) fail_writing(name);
    if (header.first_row >= header.last_row)
        std::fprintf(Streams.Error, "Band %d of %d (no rows) written to %s\n", header.index, header.count,
                     name.c_str());
    else
        std::fprintf(Streams.Error, "Band %d of %d (rows %d to %d) written to %s\n", header.index,
                     header.count, header.first_row + 1, header.last_row, name.c_str());
}

Band_Open Band_File_Reader::open(const std::string& name)
{
    name_ = name;
    Regular_Open opened;
    file_.reset(open_regular_file(name, opened));
    if (opened == Regular_Open::NOT_REGULAR) return Band_Open::NOT_REGULAR;
    if (!file_ || !ends_whole(file_.get())) return Band_Open::INCOMPLETE;
    return get_header(file_.get(), header_);
}

bool Band_File_Reader::read_row(Band_Row& row, std::size_t entries)
{
    std::FILE* file = file_.get();
    std::uint32_t size = 0;
    if (!file || std::fread(&size, sizeof size, 1, file) != 1 || size > MAX_ROW_BYTES) return false;
    bytes_.resize(size);
    std::uint32_t check = 0;
    if (std::fread(bytes_.data(), 1, size, file) != size || std::fread(&check, sizeof check, 1, file) != 1 ||
        check != crc_of(bytes_.data(), size))
        return false;
    Row_Cursor cursor(bytes_.data(), size);
    return parse_row(cursor, row, entries);
}

}  // namespace zorvex
