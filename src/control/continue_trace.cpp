#include "control/continue_trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "base/colour.h"
#include "base/option_record.h"
#include "base/program_exit.h"
#include "base/report_streams.h"
#include "control/run_output.h"
#include "render/frame.h"

namespace zorvex {

namespace {

void reopen_for_appending(Output_File_Handle& file)
{
    const std::string name = file.File_Name;
    errno = 0;
    if (file.open(name, Options.Image_Width, Options.Image_Height, Options.Output_Buffer_Size,
                  OUTPUT_MODE_APPEND) != 1)
        fail_opening_output(name, errno);
}

}  // namespace

std::vector<int> read_back_rows(Output_File_Handle& file)
{
    std::vector<Colour> row(static_cast<std::size_t>(std::max(Options.Image_Width, 0)) + 1);
    std::vector<int> line_numbers;
    int line_number = 0;
    int result;
    while ((result = file.read_line(row.data(), line_number)) == 1) line_numbers.push_back(line_number);
    file.close();
    if (result != 0) std::fprintf(Streams.Error, "Error reading aborted data file\n");
    return line_numbers;
}

void continue_after_rows(Output_File_Handle& file, const std::vector<int>& line_numbers, std::size_t rows)
{
    // A file without a whole row resumes where it begins, whatever this run's options say.
    Options.First_Row = rows > 0 ? line_numbers[rows - 1] + 1 : file.Y_Origin;
    // What follows the kept rows (a row cut short, rows to be traced again) is cut off, so
    // that the rows traced from here follow them and the file ends complete.
    errno = 0;
    if (!file.keep_rows(static_cast<int>(rows))) fail_opening_output(file.File_Name, errno);
    reopen_for_appending(file);
}

}  // namespace zorvex
