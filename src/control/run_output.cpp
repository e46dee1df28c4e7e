// The run's record and closing its output file.
#include <cstdio>

#include "base/option_record.h"
#include "base/report_streams.h"
#include "control/run_output.h"

namespace zorvex {

Run_Record Run;

int close_output_file()
{
    if (!Run.Output_File || !Run.Output_File->is_open()) return 1;
    if (Run.Output_File->close()) return 1;
    if (!Run.Output_Failed) std::fprintf(Streams.Error, "Error writing output file\n");
    Run.Output_Failed = true;
    return 0;
}

void discard_output_file()
{
    if (!Run.Output_File) return;
    Run.Output_File->close();
    std::remove(Options.Output_File_Name.c_str());
}

}  // namespace zorvex
