// The resume record kept beside the output file of an antialiased render, so that a
// continued render (+C) decides its first new row as an uninterrupted render would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/colour.h"

namespace zorvex {

// The last written row of an antialiased render as it stood before the row below it was
// scanned: its Image_Width + 1 colours (the entry left of the first column included) and
// supersample flags.
struct Resume_Row {
    int line_number = -1;  // -1: none
    std::vector<Colour> colours;
    std::vector<unsigned char> flags;
};

// What must match for a record to be used: the image and its columns, the antialiasing
// options and the scene (a hash of the scene text and of every file it reads).
struct Resume_Settings {
    int width = 0;
    int height = 0;
    int first_column = 0;
    int last_column = 0;
    double threshold = 0.0;
    int jitter = 0;
    double jitter_amount = 0.0;
    long depth = 0;
    std::uint64_t scene_hash = 0;

    bool operator==(const Resume_Settings&) const = default;
};

struct Resume_Record {
    Resume_Settings settings;
    Resume_Row row;
};

// "<output file name>.resume".
std::string resume_record_name(const std::string& output_file_name);
// Writes the record to a temporary file beside it and renames that over the record, so a
// record on disk is always whole; answers false when it could not be written. The
// record ends with a CRC-32 of all its bytes.
bool write_resume_record(const std::string& name, const Resume_Settings& settings, const Resume_Row& row);
// Reads a record; false when there is none (or it is not a regular file), it is not
// whole, its check fails or a value is out of range (a row outside the image, a colour
// not in 0..1, a flag not 0 or 1): such a record is never used.
bool read_resume_record(const std::string& name, Resume_Record& record);

// The FNV-1a (64 bits) start: the hash of no files.
constexpr std::uint64_t EMPTY_FILES_HASH = 14695981039346656037u;

// FNV-1a (64 bits) of the bytes of each file in turn, continued from `hash`; a file that
// cannot be read adds its name instead. Hashing a list in two parts, the second from the
// first's hash, gives the hash of the whole list.
std::uint64_t hash_of_files(const std::vector<std::string>& names, std::uint64_t hash = EMPTY_FILES_HASH);

}  // namespace zorvex
