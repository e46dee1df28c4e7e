// Stand-in until the picture readers land: every picture file is refused.
#include <cstdio>

#include "base/program_exit.h"
#include "base/report_streams.h"
#include "imagefile/picture_readers.h"

namespace zorvex {

void read_picture_file(Picture&, const std::string& file_name, bool)
{
    std::fprintf(Streams.Error, "Cannot read picture file %s\n", file_name.c_str());
    end_run(EXIT_STATUS_ERROR);
}

}  // namespace zorvex
