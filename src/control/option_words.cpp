#include "control/option_words.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/program_exit.h"
#include "base/report_streams.h"
#include "render/frame.h"

namespace zorvex {

namespace {

constexpr int MIN_OUTPUT_BUFFER_SIZE = 512;

char upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
char lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Numbers are read as the C conversions "%lf" and "%ld" read them. check_value has
// refused any value that is not wholly a number, so false here means no value at all.
bool read_double(const std::string& text, double& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    double v = std::strtod(start, &end);
    if (end == start || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Answers false when there is no number; a number beyond the range of long is brought
// back to LONG_MIN or LONG_MAX, so callers range-check it like any other value.
bool read_long(const std::string& text, long& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    long v = std::strtol(start, &end, 10);
    if (end == start) return false;
    value = v;
    return true;
}

bool fits_int(long v)
{
    return v >= INT_MIN && v <= INT_MAX;
}

// Truncates toward zero into an int, bringing values outside the int range back to it.
// The caller's rules keep the usable values well inside that range.
int truncate_to_int(double v)
{
    double t = std::trunc(v);
    if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(t);
}

[[noreturn]] void illegal_setting(const char* option)
{
    std::fprintf(Streams.Error, "Illegal +%s switch setting\n", option);
    end_run(EXIT_STATUS_ERROR);
}

// A start value v: 0 < v < 1 is a fraction of the size, anything else counts from 1.
int start_index(double v, int size)
{
    double first = (v > 0.0 && v < 1.0) ? v * size : v - 1.0;
    if (first < 0.0) return 0;
    // Echo prints the first row + 1, so keep one below the top of the int range.
    if (first >= static_cast<double>(INT_MAX)) return INT_MAX - 1;
    return truncate_to_int(first);
}

// An end value v: 0 < v < 1 is a fraction of the size, anything else is the exclusive end.
int end_index(double v, int size)
{
    return truncate_to_int((v > 0.0 && v < 1.0) ? v * size : v);
}

void compute_starts()
{
    Options.First_Row = start_index(Options.Start_Row_Value, Options.Image_Height);
    Options.First_Column = start_index(Options.Start_Column_Value, Options.Image_Width);
}

void compute_ends()
{
    Options.Last_Row = end_index(Options.End_Row_Value, Options.Image_Height);
    if (Options.Last_Row > Options.Image_Height) Options.Last_Row = Options.Image_Height;
    Options.Last_Column = end_index(Options.End_Column_Value, Options.Image_Width);
    if (Options.Last_Column < 0 || Options.Last_Column > Options.Image_Width)
        Options.Last_Column = Options.Image_Width;
}

void set_flag(int flag, bool on)
{
    if (on)
        Options.Option_Flags |= flag;
    else
        Options.Option_Flags &= ~flag;
}

void set_start(double& kept, const std::string& value)
{
    if (read_double(value, kept)) compute_starts();
}

void set_end(double& kept, const std::string& value)
{
    if (read_double(value, kept)) compute_ends();
}

// An int-valued option: no number leaves it as it is, one outside the int range is
// refused.
void set_int_option(int& setting, const std::string& value, const char* option)
{
    long v;
    if (!read_long(value, v)) return;
    if (!fits_int(v)) illegal_setting(option);
    setting = static_cast<int>(v);
}

void set_output_buffer_size(const std::string& value)
{
    long kilobytes;
    if (!read_long(value, kilobytes)) return;
    // Compare before multiplying, so the product always fits.
    if (kilobytes > INT_MAX / 1024) illegal_setting("B");
    long bytes = kilobytes < 0 ? 0 : kilobytes * 1024;
    Options.Output_Buffer_Size =
        bytes < MIN_OUTPUT_BUFFER_SIZE ? MIN_OUTPUT_BUFFER_SIZE : static_cast<int>(bytes);
}

void set_quality(const std::string& value)
{
    long level;
    if (!read_long(value, level)) return;
    // No scene file is open yet, so there is no file and line to report.
    if (level < 0 || level > 9) illegal_setting("Q");
    Options.Quality_Level = static_cast<int>(level);
    Options.Quality_Flags = QUALITY_TABLE[level];
}

void add_library_path(const std::string& path)
{
    if (Options.Library_Paths.size() >= MAX_LIBRARY_PATHS) {
        std::fprintf(Streams.Error, "Too many library directories specified\n");
        end_run(EXIT_STATUS_ERROR);
    }
    Options.Library_Paths.push_back(checked_file_name(path));
}

[[noreturn]] void invalid_option(const std::string& word)
{
    std::fprintf(Streams.Error, "\nInvalid option: %s\n\n", word.c_str());
    end_run(EXIT_STATUS_ERROR);
}

// +MT<n>: n tracing threads, 0 (also with no number) for every CPU; -MT: one thread. A
// value that is not a whole number from 0 to MAX_RENDER_THREADS is refused.
void set_render_threads(bool sign, const std::string& value)
{
    if (!sign) {
        Options.Render_Threads = 1;
        return;
    }
    long threads = 0;
    char* end = nullptr;
    if (!value.empty()) threads = std::strtol(value.c_str(), &end, 10);
    if (!value.empty() &&
        (end == value.c_str() || *end != '\0' || threads < 0 || threads > MAX_RENDER_THREADS))
        invalid_option("+MT" + value);
    Options.Render_Threads = static_cast<int>(threads);
}

// +BN<index>/<count>: this run traces band index (from 0) of count bands; -BN: no band.
void set_band(bool sign, const std::string& value)
{
    if (!sign) {
        Options.Band_Count = 0;
        return;
    }
    int index = 0;
    int count = 0;
    char rest = '\0';
    if (std::sscanf(value.c_str(), "%d/%d%c", &index, &count, &rest) != 2 || count < 1 ||
        count > MAX_BAND_COUNT || index < 0 || index >= count)
        illegal_setting("BN");
    Options.Band_Index = index;
    Options.Band_Count = count;
}

// The farm's options: BD<dir> (work directory), BN<index>/<count> (band), BM[<dir>] (merge).
void apply_band_option(char second, bool sign, const std::string& value)
{
    if (second == 'N') {
        set_band(sign, value);
        return;
    }
    // +BM may name the work directory itself, as +BD does.
    if (second == 'M') Options.Merge_Bands = sign;
    if (second == 'D' || !value.empty())
        Options.Work_Directory = value.empty() ? std::string(".") : checked_file_name(value);
}

// +GA<address> and +GP<port>: where the preview listens. No number leaves the port as
// it is; one outside 0 to 65535 is refused.
void apply_preview_option(char second, const std::string& value)
{
    if (second == 'A') {
        Options.Preview_Address = value;
        return;
    }
    long port;
    if (!read_long(value, port)) return;
    if (port < 0 || port > 65535) illegal_setting("GP");
    Options.Preview_Port = static_cast<int>(port);
}

// The options whose letter is followed by a second one: SC, SR, MB, MS, MT, MP, EC, ER,
// MV, BD, BN, BM, GA, GP.
void apply_two_letter_option(char first, char second, bool sign, const std::string& value)
{
    switch (first) {
        case 'S':
            if (second == 'C')
                set_start(Options.Start_Column_Value, value);
            else
                set_start(Options.Start_Row_Value, value);
            return;
        case 'E':
            if (second == 'C')
                set_end(Options.End_Column_Value, value);
            else
                set_end(Options.End_Row_Value, value);
            return;
        case 'B':
            apply_band_option(second, sign, value);
            return;
        case 'G':
            apply_preview_option(second, value);
            return;
        case 'M':
            if (second == 'B') {
                long threshold;
                if (read_long(value, threshold)) Options.Bounding_Threshold = threshold;
                Options.Use_Bounding_Slabs = sign ? 1 : 0;
            } else if (second == 'S') {
                set_int_option(Options.Max_Symbols, value, "MS");
            } else if (second == 'T') {
                set_render_threads(sign, value);
            } else if (second == 'P') {
                Options.Show_Progress_Bar = sign;
            } else {
                read_double(value, Options.Language_Version);
            }
            return;
        default:
            return;
    }
}

bool is_two_letter_option(char first, char second)
{
    switch (first) {
        case 'S':
        case 'E':
            return second == 'C' || second == 'R';
        case 'M':
            return second == 'B' || second == 'S' || second == 'T' || second == 'V' || second == 'P';
        case 'B':
            return second == 'D' || second == 'N' || second == 'M';
        case 'G':
            return second == 'A' || second == 'P';
        default:
            return false;
    }
}

// What a value written after an option letter must be: the whole value one number.
enum class Value_Kind { ANY, INTEGER, REAL };

Value_Kind value_kind(char first, char second, bool two_letters)
{
    if (two_letters) {
        if (first == 'S' || first == 'E' || (first == 'M' && second == 'V')) return Value_Kind::REAL;
        return first == 'M' || (first == 'G' && second == 'P') ? Value_Kind::INTEGER : Value_Kind::ANY;
    }
    switch (first) {
        case 'A':
        case 'E':
        case 'J':
        case 'K':
        case 'S':
            return Value_Kind::REAL;
        case 'B':
        case 'H':
        case 'Q':
        case 'R':
        case 'W':
            return Value_Kind::INTEGER;
        default:
            return Value_Kind::ANY;
    }
}

// No value, or a value that is a number from its first character to its last (a real
// value a finite one).
bool value_fits(Value_Kind kind, const std::string& value)
{
    if (kind == Value_Kind::ANY || value.empty()) return true;
    const char* start = value.c_str();
    char* end = nullptr;
    if (kind == Value_Kind::INTEGER) {
        std::strtol(start, &end, 10);
        return end != start && *end == '\0';
    }
    const double v = std::strtod(start, &end);
    return end != start && *end == '\0' && std::isfinite(v);
}

// A value that is not a number (+Wabc, +A0.x) is refused rather than taken as no value.
void check_value(const std::string& word, char first, char second, bool two_letters)
{
    const std::string value = word.size() > (two_letters ? 3u : 2u) ? word.substr(two_letters ? 3 : 2) : "";
    if (value_fits(value_kind(first, second, two_letters), value)) return;
    std::fprintf(Streams.Error, "\nInvalid option: %s\n\n", word.c_str());
    end_run(EXIT_STATUS_ERROR);
}

}  // namespace

const std::string& checked_file_name(const std::string& name)
{
    if (name.size() > MAX_FILE_NAME_LENGTH) {
        std::fprintf(Streams.Error, "File name too long (more than %zu characters): %s\n",
                     MAX_FILE_NAME_LENGTH, name.c_str());
        end_run(EXIT_STATUS_ERROR);
    }
    return name;
}

void apply_option_word(const std::string& word)
{
    Options.Input_Name_Follows = false;
    Options.Output_Name_Follows = false;

    const bool sign = word[0] != '-';
    const char letter = word.size() > 1 ? upper(word[1]) : '\0';
    const char second = word.size() > 2 ? upper(word[2]) : '\0';
    const std::string value = word.size() > 2 ? word.substr(2) : std::string();

    const bool two_letters = is_two_letter_option(letter, second);
    check_value(word, letter, second, two_letters);
    if (two_letters) {
        apply_two_letter_option(letter, second, sign, word.substr(3));
        return;
    }

    switch (letter) {
        case 'A':
            set_flag(OPT_ANTIALIAS, sign);
            read_double(value, Options.Colour_Threshold);
            break;
        case 'B':
            set_output_buffer_size(value);
            break;
        case 'C':
            set_flag(OPT_CONTINUE, sign);
            break;
        case 'D':
            set_flag(OPT_DISPLAY, sign);
            Options.Display_Type = value.size() > 0 ? upper(value[0]) : '0';
            Options.Display_Palette = value.size() > 1 ? upper(value[1]) : '3';
            break;
        case 'E':
            set_end(Options.End_Row_Value, value);
            break;
        case 'F':
            set_flag(OPT_DISK_OUTPUT, sign);
            Options.Output_Format = value.empty() ? 't' : lower(value[0]);
            Options.Output_Format_Given = sign;
            break;
        case 'H':
            set_int_option(Options.Image_Height, value, "H");
            break;
        case 'I':
            Options.Scene_From_Argument = false;
            if (value.empty())
                Options.Input_Name_Follows = true;
            else
                Options.Input_File_Name = checked_file_name(value);
            break;
        case 'J':
            read_double(value, Options.Jitter_Amount);
            set_flag(OPT_JITTER, sign && Options.Jitter_Amount > 0.0);
            break;
        case 'K':
            read_double(value, Options.Clock_Value);
            break;
        case 'L':
            add_library_path(value);
            break;
        case 'O':
            if (value.empty())
                Options.Output_Name_Follows = true;
            else
                Options.Output_File_Name = checked_file_name(value);
            break;
        case 'P':
            set_flag(OPT_PAUSE, sign);
            break;
        case 'Q':
            set_quality(value);
            break;
        case 'R': {
            long depth;
            if (read_long(value, depth)) Options.Supersample_Depth = depth < 1 ? 1 : (depth > 9 ? 9 : depth);
            break;
        }
        case 'S':
            set_start(Options.Start_Row_Value, value);
            break;
        case 'T': {
            const char answer = value.empty() ? '\0' : upper(value[0]);
            Options.Case_Sensitivity =
                answer == 'Y' ? CASE_SENSITIVE_YES : (answer == 'N' ? CASE_SENSITIVE_NO : CASE_SENSITIVE_OPT);
            break;
        }
        case 'V':
            set_flag(OPT_VERBOSE, sign);
            Options.Verbose_Style = value.empty() ? '1' : upper(value[0]);
            break;
        case 'W':
            set_int_option(Options.Image_Width, value, "W");
            break;
        case 'X':
            set_flag(OPT_KEY_EXIT, sign);
            break;
        case 'Y':
            Options.Use_Bounding_Slabs = sign ? 1 : 0;
            break;
        case 'Z':
            set_flag(OPT_DEBUG, sign);
            break;
        case '@':
            set_flag(OPT_STATUS_FILE, sign);
            Options.Status_File_Name =
                value.empty() ? std::string(DEFAULT_STATUS_FILE_NAME) : checked_file_name(value);
            break;
        case '?':
            Options.Track_Pixels = 1;
            break;
        default:
            std::fprintf(Streams.Error, "\nInvalid option: %s\n\n", word.c_str());
            break;
    }
}

void split_option_text(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        if (c != '+' && c != '-') {
            std::fprintf(Streams.Error, "\nCommand line or .DEF error. Bad character (%c), val: %d.\n", c, c);
            end_run(EXIT_STATUS_ERROR);
        }
        std::size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        std::string word(text.substr(i, end - i));
        if (word.size() > MAX_OPTION_WORD_LENGTH) {
            std::fprintf(Streams.Error, "\nOption too long (more than %zu characters): %s\n",
                         MAX_OPTION_WORD_LENGTH, word.c_str());
            end_run(EXIT_STATUS_ERROR);
        }
        apply_option_word(word);
        i = end;
    }
}

void check_image_size()
{
    if (Options.Image_Width < 1 || Options.Image_Width > MAX_IMAGE_SIZE) illegal_setting("W");
    if (Options.Image_Height < 1 || Options.Image_Height > MAX_IMAGE_SIZE) illegal_setting("H");
}

void check_band_options()
{
    if (Options.Band_Count == 0 || !Options.Merge_Bands) return;
    std::fprintf(Streams.Error, "+BN and +BM cannot be used together\n");
    end_run(EXIT_STATUS_ERROR);
}

void resolve_row_column_limits()
{
    if (Options.Last_Row == -1 || Options.Last_Row > Options.Image_Height)
        Options.Last_Row = Options.Image_Height;
    if (Options.Last_Column == -1 || Options.Last_Column > Options.Image_Width)
        Options.Last_Column = Options.Image_Width;
}

void recompute_row_column_limits()
{
    compute_starts();
    compute_ends();
    resolve_row_column_limits();
}

}  // namespace zorvex
