// Reading the options: option words, option files, limits, the echo and the usage screens.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "base/options.h"

namespace zorvex {

// Every option to its default; also clears the statistics counters and resets the frame
// (its image size and scene settings to their defaults).
void init_option_defaults();
// Disk output in Targa format, then the ZORVEXOPT variable, then the file "zorvex.def".
void read_default_options();
// One option word: its first character is '+' or '-'.
void apply_option_word(const std::string& word);
// Splits a line or string into option words and applies each.
void split_option_text(std::string_view text);
// A command-line argument not starting with a sign: a name after a bare +I or +O, or
// else the run's one option file.
void process_file_argument(const std::string& argument);
// Every command-line argument in order (argv[0] is skipped).
void process_command_line(int argc, char** argv);
// Answers the name, or refuses one over 150 characters with a message and status 1.
const std::string& checked_file_name(const std::string& name);

// Refuses an image width or height below 1 or above MAX_IMAGE_SIZE with
// "Illegal +W switch setting" (or +H) and status 1.
void check_image_size();
// Open ends (-1) become the image size; ends past the image are brought back to it, so
// no row or column beyond the image is ever rendered.
void resolve_row_column_limits();
// Computes rows and columns again from the kept start and end values and the image size
// now in force, then resolves them; used once a continued file has given its size.
void recompute_row_column_limits();

// The "Options in effect" line, on stdout.
void echo_options();
// The two usage screens, each followed by a pause; ends the run with status 1.
[[noreturn]] void show_usage();

}  // namespace zorvex
