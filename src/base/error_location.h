// Faults found below the scene language that belong to the scene statement being read
// (a picture the statement names cannot be used) are reported under that statement's
// location header. The scene language installs the header printer when a parse starts;
// base and the rooms above it know nothing more of the parser.
#pragma once

#include <cstdarg>

namespace zorvex {

// Written when a parse starts (scene/parser.cpp), never while tracing.
struct Error_Location_Record {
    // Prints "\nError in file %s line %d\n" for the statement being read; null outside
    // a parse.
    void (*Print_Header)() = nullptr;
};

extern Error_Location_Record Error_Location;

// The location header (when a parse installed one), the message on Streams.Error, and
// the end of the run with status 1.
[[noreturn]] [[gnu::format(printf, 1, 2)]] void located_error(const char* format, ...);

// The message on Streams.Error, after the location header when located.
[[gnu::format(printf, 2, 0)]] void print_error_message(bool located, const char* format,
                                                       std::va_list arguments);

}  // namespace zorvex
