// The merge of a farm render: the band files of the work directory into one image.
#pragma once

#include <string>
#include <vector>

#include "render/render_loop.h"

namespace zorvex {

// The band files that hold rows, in row order.
using Band_File_List = std::vector<std::string>;

// +BM, once the scene is read: the work directory's band files, checked to be whole, to
// agree with this run's settings and scene and to cover the options' rows exactly once.
// Otherwise a message names the band and what differs, and the run ends with status 1.
Band_File_List check_band_files();

// Makes the image from the band files: the decision scan of a one-process render with
// the settings, the
// supersamples no band foresaw traced here, every final row handed to rows in order.
// Prints the time spent reading, scanning, tracing and writing on the error stream. A
// band file damaged inside ends the run with a message and status 1, the output file
// removed.
void merge_band_files(const Band_File_List& files, const Render_Settings& settings, const Row_Sink& rows);

}  // namespace zorvex
