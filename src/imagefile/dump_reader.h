// The dump picture reader: the dump output format read back as a true-colour picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imagefile/picture.h"
#include "imagefile/picture_byte_stream.h"

namespace zorvex {

// Reads a dump file into a true-colour picture. Records may come in any order (a later
// record of a line replaces an earlier one); records of lines at or beyond the height
// are passed over, and lines no record gives are black. An empty or oversized picture
// and a record cut short end the run with "Invalid dump file %s\n".
void read_dump_picture(Picture& picture, const std::string& file_name);

// One line record: the line number and the width red, width green and width blue bytes
// (colours holds the three one after another). Answers 1 for a whole record, 0 when
// the file ends before the record's first byte, -1 when it ends inside the record.
int read_dump_record(Picture_Byte_Stream& file, int width, std::vector<std::uint8_t>& colours,
                     int& line_number);

}  // namespace zorvex
