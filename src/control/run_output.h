// The run's record (its output file, timing and resume state), and closing the output
// file so that finished rows reach the disk.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "imagefile/output_file.h"
#include "imagefile/resume_record.h"

namespace zorvex {

struct Run_Record {
    // The run's output file handle; null until created and whenever no file is written.
    std::unique_ptr<Output_File_Handle> Output_File;
    // When the render started, on the monotonic clock (the epoch: not started yet), and
    // how long it took in seconds, to the clock's precision (0 until it has finished).
    std::chrono::steady_clock::time_point Start_Time{};
    double Elapsed_Seconds = 0.0;
    // Set when writing or closing the output file failed (the message is then printed):
    // the run ends with status 1.
    bool Output_Failed = false;
    // True while the render loop runs: a key stop then also prints the statistics.
    bool Rendering = false;
    // The hash of the scene file and every file it read, for the resume record.
    std::uint64_t Scene_Hash = 0;
    // +C with antialiasing: the resume record's row, when one matched the file.
    bool Resumes = false;
    Resume_Row Resume_From;
    // When the resume record may be rewritten next, and the row it would name now.
    std::chrono::steady_clock::time_point Next_Resume_Record;
    Resume_Row Last_Resume_Row;
};

extern Run_Record Run;

// Closes the output file when one is open, so that finished rows reach the disk.
// Answers 1, or 0 when closing failed (after "Error writing output file").
int close_output_file();
// Closes the output file and removes it: a merge that stops before its last row (a
// damaged band, a signal) leaves no image behind.
void discard_output_file();

// The seconds since the render started.
double seconds_since_start();

// Opening the output file failed: "Error opening output file", the name and the reason
// (the system's, from error, the errno of the failed open, which the caller cleared
// before opening; 0: the format cannot hold the image, e.g. a PNG of no rows), status 1.
[[noreturn]] void fail_opening_output(const std::string& name, int error);

}  // namespace zorvex
