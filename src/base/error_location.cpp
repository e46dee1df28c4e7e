/*
 * Reports an error on Streams.Error, headed by the scene statement's location when a parse has
 * installed a printer; located_error formats through print_error_message, then leaves by end_run
 * and does not return.
 */
#include "base/error_location.h"

#include <cstdarg>
#include <cstdio>

#include "base/program_exit.h"
#include "base/report_streams.h"

namespace zorvex {

Error_Location_Record Error_Location;

void print_error_message(bool located, const char* format, std::va_list arguments)
{
    if (located && Error_Location.Print_Header) Error_Location.Print_Header();
    std::vfprintf(Streams.Error, format, arguments);
}

void located_error(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    print_error_message(true, format, arguments);
    va_end(arguments);
    end_run(EXIT_STATUS_ERROR);
}

}  // namespace zorvex
