// The resume record reader on any bytes: a record is read whole and checked, or refused;
// one that is taken holds only values a render may use.
#include <cmath>
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "imagefile/resume_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zorvex;
    const std::string name = write_fuzz_input(data, size);
    Resume_Record record;
    if (!read_resume_record(name, record)) return 0;
    const Resume_Row& row = record.row;
    if (row.flags.size() != row.colours.size() || row.line_number < 0 ||
        row.line_number >= record.settings.height)
        std::abort();
    for (std::size_t i = 0; i < row.colours.size(); ++i)
        if (!(row.colours[i].red >= 0.0 && row.colours[i].red <= 1.0 + 1e-9) || row.flags[i] > 1)
            std::abort();
    return 0;
}
