// Where option words come from: the environment, the default option file, the command
// line and the one option file it may name.
#pragma once

#include <string>

namespace zorvex {

// Disk output in Targa format, then the ZORVEXOPT variable, then the file "zorvex.def".
void read_default_options();
// A command-line argument not starting with a sign: a name after a bare +I or +O, an
// existing .zorv file (the scene), or else the run's one option file, which stops the run
// with its name and the reason when it cannot be opened.
void process_file_argument(const std::string& argument);
// Every command-line argument in order (argv[0] is skipped).
void process_command_line(int argc, char** argv);

}  // namespace zorvex
