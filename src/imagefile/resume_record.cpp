#include "imagefile/resume_record.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <type_traits>

namespace zorvex {

namespace {

// The first line of every record; a record of another layout is not read.
constexpr const char* RESUME_MAGIC = "Zorvex resume record 2";
constexpr std::uint64_t FNV_PRIME = 1099511628211u;
// Entries a record may hold: the widest image and one entry more.
constexpr std::size_t MAX_RESUME_ENTRIES = 65536;
static_assert(std::is_trivially_copyable_v<Colour> && sizeof(Colour) == 4 * sizeof(double),
              "the record holds colours as four doubles");

struct File_Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File_Pointer = std::unique_ptr<std::FILE, File_Closer>;

void add_bytes(std::uint64_t& hash, const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= FNV_PRIME;
    }
}

// The header line: the settings and the row number. Doubles in hexadecimal, exactly.
bool write_header(std::FILE* file, const Resume_Settings& s, const Resume_Row& row)
{
    return std::fprintf(file, "%s\n%d %d %d %d %a %d %a %ld %016" PRIx64 " %d %zu\n", RESUME_MAGIC, s.width,
                        s.height, s.first_column, s.last_column, s.threshold, s.jitter, s.jitter_amount,
                        s.depth, s.scene_hash, row.line_number, row.colours.size()) > 0;
}

// The entries follow the header line as raw bytes: the colours (four doubles each, in
// the machine's byte order), then one flag byte per entry.
bool write_entries(std::FILE* file, const Resume_Row& row)
{
    const std::size_t count = row.colours.size();
    return std::fwrite(row.colours.data(), sizeof(Colour), count, file) == count &&
           std::fwrite(row.flags.data(), 1, count, file) == count;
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
    {
        File_Pointer file(std::fopen(temporary.c_str(), "wb"));
        if (!file) return false;
        if (!write_header(file.get(), settings, row) || !write_entries(file.get(), row)) return false;
        if (std::fflush(file.get()) != 0) return false;
    }
    return std::rename(temporary.c_str(), name.c_str()) == 0;
}

bool read_resume_record(const std::string& name, Resume_Record& record)
{
    File_Pointer file(std::fopen(name.c_str(), "rb"));
    if (!file) return false;
    char magic[64] = {};
    if (!std::fgets(magic, sizeof magic, file.get()) ||
        std::string(magic) != std::string(RESUME_MAGIC) + "\n")
        return false;
    Resume_Settings& s = record.settings;
    std::size_t entries = 0;
    if (std::fscanf(file.get(), "%d %d %d %d %la %d %la %ld %" SCNx64 " %d %zu", &s.width, &s.height,
                    &s.first_column, &s.last_column, &s.threshold, &s.jitter, &s.jitter_amount, &s.depth,
                    &s.scene_hash, &record.row.line_number, &entries) != 11)
        return false;
    if (entries > MAX_RESUME_ENTRIES) return false;
    record.row.colours.assign(entries, Colour{});
    record.row.flags.assign(entries, 0);
    if (std::fgetc(file.get()) != '\n') return false;
    if (std::fread(record.row.colours.data(), sizeof(Colour), entries, file.get()) != entries) return false;
    if (std::fread(record.row.flags.data(), 1, entries, file.get()) != entries) return false;
    for (unsigned char& flag : record.row.flags) flag = flag != 0 ? 1 : 0;
    return true;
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
