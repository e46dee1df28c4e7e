#include "imagefile/resume_record.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

#include "base/regular_file.h"

namespace zorvex {

namespace {

// The first line of every record; a record of another layout is not read.
constexpr char RESUME_MAGIC[] = "Zorvex resume record 3\n";
constexpr std::size_t MAGIC_LENGTH = sizeof RESUME_MAGIC - 1;
constexpr std::uint64_t FNV_PRIME = 1099511628211u;
// Entries a record may hold: the widest image and one entry more.
constexpr std::size_t MAX_RESUME_ENTRIES = 65536;
// The header lines of a record are shorter; with the entries and the check this bounds
// the bytes a record may have.
constexpr std::size_t MAX_HEADER_BYTES = 512;
constexpr std::size_t ENTRY_BYTES = sizeof(Colour) + 1;
constexpr std::size_t CHECK_BYTES = sizeof(std::uint32_t);
constexpr std::size_t MAX_RECORD_BYTES = MAX_HEADER_BYTES + MAX_RESUME_ENTRIES * ENTRY_BYTES + CHECK_BYTES;
// A row's colours are clipped to 0..1 (a supersample's average may pass 1 by rounding).
constexpr double MAX_CHANNEL = 1.0 + 1e-9;
static_assert(std::is_trivially_copyable_v<Colour> && sizeof(Colour) == 4 * sizeof(double),
              "the record holds colours as four doubles");

struct File_Closer {
    // unique_ptr skips the deleter for a null pointer, so a failed fopen never reaches fclose.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File_Pointer = std::unique_ptr<std::FILE, File_Closer>;

void add_bytes(std::uint64_t& hash, const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        // FNV-1a takes the XOR before the multiplication; the unsigned product wraps modulo 2^64.
        hash ^= bytes[i];
        hash *= FNV_PRIME;
    }
}

std::uint32_t crc_of(const unsigned char* bytes, std::size_t size)
{
    return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(size)));
}

template <typename T>
void append(std::vector<unsigned char>& bytes, const T* values, std::size_t count)
{
    const auto* first = reinterpret_cast<const unsigned char*>(values);
    bytes.insert(bytes.end(), first, first + count * sizeof(T));
}

// The record's bytes: the magic line and the header line (the settings and the row
// number, doubles in hexadecimal, exactly), the colours (four doubles each, in the
// machine's byte order), one flag byte per entry, and the CRC-32 of all of that.
std::vector<unsigned char> record_bytes(const Resume_Settings& s, const Resume_Row& row)
{
    char header[MAX_HEADER_BYTES];
    std::snprintf(header, sizeof header, "%s%d %d %d %d %a %d %a %ld %016" PRIx64 " %d %zu\n", RESUME_MAGIC,
                  s.width, s.height, s.first_column, s.last_column, s.threshold, s.jitter, s.jitter_amount,
                  s.depth, s.scene_hash, row.line_number, row.colours.size());
    std::vector<unsigned char> bytes;
    append(bytes, header, std::strlen(header));
    append(bytes, row.colours.data(), row.colours.size());
    append(bytes, row.flags.data(), row.flags.size());
    const std::uint32_t check = crc_of(bytes.data(), bytes.size());
    append(bytes, &check, 1);
    return bytes;
}

// The whole file, when it is a regular file of at most MAX_RECORD_BYTES.
bool read_record_file(const std::string& name, std::vector<unsigned char>& bytes)
{
    Regular_Open opened;
    File_Pointer file(open_regular_file(name, opened));
    struct stat status;
    if (!file || fstat(fileno(file.get()), &status) != 0 || status.st_size < 0 ||
        static_cast<std::uint64_t>(status.st_size) > MAX_RECORD_BYTES)
        return false;
    bytes.resize(static_cast<std::size_t>(status.st_size));
    return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

bool in_range(const Colour& c)
{
    auto channel = [](double v) { return v >= 0.0 && v <= MAX_CHANNEL; };  // false for NaN
    return channel(c.red) && channel(c.green) && channel(c.blue) && channel(c.filter);
}

// The values a record of any render may hold: a row of the image, colours in 0..1,
// flags 0 or 1.
bool values_in_range(const Resume_Record& record)
{
    const Resume_Row& row = record.row;
    if (row.line_number < 0 || row.line_number >= record.settings.height) return false;
    return std::all_of(row.colours.begin(), row.colours.end(), in_range) &&
           std::all_of(row.flags.begin(), row.flags.end(), [](unsigned char f) { return f <= 1; });
}

// Reads the header lines from text (a copy of the record's first bytes, ended by a
// zero); the bytes they take in length.
bool parse_header(const char* text, Resume_Record& record, std::size_t& entries, std::size_t& length)
{
    Resume_Settings& s = record.settings;
    if (std::strncmp(text, RESUME_MAGIC, MAGIC_LENGTH) != 0) return false;
    const char* line = text + MAGIC_LENGTH;
    int consumed = 0;
    if (std::sscanf(line, "%d %d %d %d %la %d %la %ld %" SCNx64 " %d %zu%n", &s.width, &s.height,
                    &s.first_column, &s.last_column, &s.threshold, &s.jitter, &s.jitter_amount, &s.depth,
                    &s.scene_hash, &record.row.line_number, &entries, &consumed) != 11 ||
        line[consumed] != '\n')
        return false;
    length = MAGIC_LENGTH + static_cast<std::size_t>(consumed) + 1;
    return entries <= MAX_RESUME_ENTRIES;
}

}  // namespace

std::string resume_record_name(const std::string& output_file_name)
{
    return output_file_name + ".resume";
}

bool write_resume_record(const std::string& name, const Resume_Settings& settings, const Resume_Row& row)
{
    if (row.flags.size() != row.colours.size()) return false;
    const std::string temporary = name + ".new";
    const std::vector<unsigned char> bytes = record_bytes(settings, row);
    {
        File_Pointer file(std::fopen(temporary.c_str(), "wb"));
        if (!file) return false;
        if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
        if (std::fflush(file.get()) != 0) return false;
    }
    return std::rename(temporary.c_str(), name.c_str()) == 0;
}

bool read_resume_record(const std::string& name, Resume_Record& record)
{
    std::vector<unsigned char> bytes;
    if (!read_record_file(name, bytes) || bytes.size() < CHECK_BYTES) return false;
    const std::size_t body = bytes.size() - CHECK_BYTES;
    std::uint32_t check = 0;
    std::memcpy(&check, bytes.data() + body, CHECK_BYTES);
    if (check != crc_of(bytes.data(), body)) return false;
    const std::string header(bytes.begin(),
                             bytes.begin() + static_cast<long>(std::min(body, MAX_HEADER_BYTES)));
    std::size_t entries = 0;
    std::size_t length = 0;
    if (!parse_header(header.c_str(), record, entries, length) || body - length != entries * ENTRY_BYTES)
        return false;
    record.row.colours.resize(entries);
    record.row.flags.resize(entries);
    std::memcpy(record.row.colours.data(), bytes.data() + length, entries * sizeof(Colour));
    std::memcpy(record.row.flags.data(), bytes.data() + length + entries * sizeof(Colour), entries);
    return values_in_range(record);
}

std::uint64_t hash_of_files(const std::vector<std::string>& names, std::uint64_t hash)
{
    for (const std::string& name : names) {
        File_Pointer file(std::fopen(name.c_str(), "rb"));
        if (!file) {
            add_bytes(hash, reinterpret_cast<const unsigned char*>(name.data()), name.size());
            continue;
        }
        unsigned char buffer[4096];
        std::size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) add_bytes(hash, buffer, count);
    }
    return hash;
}

}  // namespace zorvex
