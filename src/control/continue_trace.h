// Continue trace (+C): the rows an earlier run left in the output file are read back,
// the file is cut after the rows kept and reopened for appending, and the render starts
// at the row after them.
#pragma once

#include <cstddef>
#include <vector>

#include "imagefile/output_file.h"

namespace zorvex {

// Two steps, so that the caller may keep fewer rows than the file holds. read_back_rows
// reads back the whole rows of the file (opened in read mode), closes it and answers
// their image row numbers in file order; a row cut short is reported ("Error reading
// aborted data file"). continue_after_rows then cuts the file back to its first `rows`
// whole rows, sets First_Row to the row after them (the file's first row, Y_Origin, when
// there is none) and reopens the file for appending; a file that cannot be cut or
// reopened ends the run with "Error opening output file".
std::vector<int> read_back_rows(Output_File_Handle& file);
void continue_after_rows(Output_File_Handle& file, const std::vector<int>& line_numbers, std::size_t rows);

}  // namespace zorvex
