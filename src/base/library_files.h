// Finding a file by name, then along the library paths of the options.
#pragma once

#include <cstdio>
#include <string>

namespace zorvex {

// Opens a file for reading: the name as given, then each library path + "/" + name.
// Answers the stream or null.
std::FILE* open_library_file(const std::string& name, const char* mode);

}  // namespace zorvex
