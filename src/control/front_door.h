// The modern front door beside the option words: --help, --version, refusing any other
// --word, and a scene file named as a plain argument.
#pragma once

#include <string>

namespace zorvex {

// Looks for words starting with "--" before anything else is done; the first one
// decides. --help prints the help on stdout and --version one line with the version,
// both ending the run with status 0; any other is refused with "Unknown option --word
// (zorvex --help lists the options)" and status 1. Nothing is read or written then.
void answer_long_options(int argc, char** argv);

// True when the argument names an existing file whose name ends in ".zorv": it is then
// the scene, as after +I.
bool names_scene_file(const std::string& argument);

}  // namespace zorvex
