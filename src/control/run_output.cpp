// The run's record and closing its output file.
#include <cstdio>
#include <cstring>

#include "base/option_record.h"
#include "base/program_exit.h"
#include "base/report_streams.h"
#include "control/run_output.h"

namespace zorvex {

Run_Record Run;

int close_output_file()
{
    if (!Run.Output_File || !Run.Output_File->is_open()) return 1;
    if (Run.Output_File->close()) return 1;
    // Output_Failed means a message was already printed, so a failure is reported once even if
    // writing failed before closing did.
    if (!Run.Output_Failed) std::fprintf(Streams.Error, "Error writing output file\n");
    Run.Output_Failed = true;
    return 0;
}

void discard_output_file()
{
    if (!Run.Output_File) return;
    // The result is ignored because the file is removed next, so Output_Failed stays as it was.
    Run.Output_File->close();
    std::remove(Options.Output_File_Name.c_str());
}

double seconds_since_start()
{
    // Meaningful only once Start_Time is set; before that it measures from the clock's epoch.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Run.Start_Time).count();
}

void fail_opening_output(const std::string& name, int error)
{
    std::fprintf(Streams.Error, "Error opening output file %s: %s\n", name.c_str(),
                 error != 0 ? std::strerror(error) : "the format cannot hold this image");
    end_run(EXIT_STATUS_ERROR);
}

}  // namespace zorvex
