// Finding a file by name, then along the library paths of the options.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zorvex {

// Opens a file for reading: the name as given, then each library path + "/" + name.
// Answers the stream or null. Only a regular file is opened: a FIFO, a device or a
// directory is passed over, and when no regular file is found the first of them ends
// the run with "<name> is not a regular file" and status 1.
std::FILE* open_library_file(const std::string& name);

// The files open_library_file opened since forget_opened_library_files, by the name
// that opened them, in order (the driver hashes the scene's files with them).
const std::vector<std::string>& opened_library_files();
void forget_opened_library_files();

}  // namespace zorvex
