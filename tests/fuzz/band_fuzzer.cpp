// The merge's band file reader on any bytes: the header is read, checked and refused or
// taken, then the rows up to the first one refused, never touching memory it does not
// own, never hanging and never taking more than a row's largest size.
#include "control/band_file.h"
#include "fuzz/fuzz_input.h"

namespace {

// The rows of the seed band files: 8 columns and the entry left of them.
constexpr std::size_t ENTRIES = 9;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zorvex;
    const std::string name = write_fuzz_input(data, size);
    Band_File_Reader reader;
    if (reader.open(name) != Band_Open::OPENED) return 0;
    Band_Row row;
    for (int y = reader.header().first_row; y <= reader.header().last_row; ++y)
        if (!reader.read_row(row, ENTRIES)) break;
    return 0;
}
