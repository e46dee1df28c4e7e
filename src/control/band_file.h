// Band files: the rows one band of a farm render traced, for the merge.
//
// A band file is a text header, then the band's rows in order, then a closing line:
//   Zorvex band file 2
//   band <index> of <count>, rows <first> <last>     (0-based, last exclusive)
//   <setting>=<value>                                 (one line per setting, in order)
//   header check <CRC-32 of the lines above, 8 hexadecimal digits>
//   end of header
//   rows: per row its size in bytes, then its line number, entry count, centre colours
//         (four doubles each), counters, supersample count and per supersample its
//         column, colour and counters; after the row its CRC-32
//   end of band file
// Numbers are written in the machine's byte order; counters as the count of non-zero
// ones followed by (place, value) pairs. The file is written under a temporary name and
// renamed when complete, so a file with the band's name is a whole one.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/row_pipeline.h"

namespace zorvex {

// The settings that change pixels, by name, in a fixed order: what every band of one
// image and its merge must agree on.
using Band_Settings = std::vector<std::pair<std::string, std::string>>;
Band_Settings band_settings();

// The rows first to last - 1 of band index of count: the options' rows split as evenly
// as whole rows allow; with more bands than rows, one row each and none for the rest.
void band_rows(int index, int count, int& first, int& last);

// The name of band index of count in the work directory.
std::string band_file_name(int index, int count);

// +BN: traces the band's rows with the settings into its band file and says so on the
// error stream. A file that cannot be written ends the run with a message and status 1.
void render_band_file(const Render_Settings& settings);

struct Band_Header {
    int index = 0;
    int count = 0;
    int first_row = 0;
    int last_row = 0;
    Band_Settings settings;
};

struct File_Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// What opening a band file found.
enum class Band_Open {
    OPENED,
    INCOMPLETE,   // it cannot be opened, its header is cut short or its closing line is missing
    DAMAGED,      // its header fails its check or its values disagree with each other
    NOT_REGULAR,  // a FIFO, a device or a directory: never opened for reading
};

// Reads a band file: its header, then its rows in order.
class Band_File_Reader {
   public:
    // Opens the file and reads its header.
    Band_Open open(const std::string& name);
    const Band_Header& header() const { return header_; }
    const std::string& name() const { return name_; }
    // The next row, of entries entries; false when the file does not hold one, its CRC
    // fails or a value is out of range (a colour not finite, a counter negative or
    // beyond what a row can count).
    bool read_row(Band_Row& row, std::size_t entries);
    void close() { file_.reset(); }

   private:
    std::string name_;
    std::unique_ptr<std::FILE, File_Closer> file_;
    Band_Header header_;
    std::vector<unsigned char> bytes_;  // the row being read
};

}  // namespace zorvex
