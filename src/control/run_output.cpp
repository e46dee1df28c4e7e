// The run's output file and status file, used by the driver and the render loop.
#include <cstdarg>
#include <cstdio>

#include "control/driver.h"
#include "base/options.h"
#include "base/report_streams.h"

namespace zorvex {

Run_Record Run;

int close_output_file()
{
    if (!Run.Output_File || !Run.Output_File->File) return 1;
    if (Run.Output_File->close()) return 1;
    if (!Run.Output_Failed) std::fprintf(Streams.Error, "Error writing output file\n");
    Run.Output_Failed = true;
    return 0;
}

void write_status(const char* mode, const char* format, ...)
{
    if (!(Options.Option_Flags & OPT_STATUS_FILE)) return;
    std::FILE* status = std::fopen(Options.Status_File_Name.c_str(), mode[0] == 'a' ? "a+" : "w+");
    if (!status) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(status, format, args);
    va_end(args);
    std::fclose(status);
}

}  // namespace zorvex
