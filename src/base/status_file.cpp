/*
 * Formats one message into the status file, opening and closing it on each call; without the
 * option, or when the open fails, nothing is written.
 */
#include "base/status_file.h"

#include <cstdarg>
#include <cstdio>

#include "base/option_record.h"

namespace zorvex {

void write_status(const char* mode, const char* format, ...)
{
    if (!(Options.Option_Flags & OPT_STATUS_FILE)) return;
    std::FILE* status = std::fopen(Options.Status_File_Name.c_str(), mode[0] == 'a' ? "a+" : "w+");
    if (!status) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(status, format, args);
    va_end(args);
    std::fclose(status);
}

}  // namespace zorvex
