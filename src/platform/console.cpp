#include "platform/console.h"

#include <cstdarg>
#include <cstdio>

namespace zorvex {

namespace {

// The controlling terminal, opened at first use; stderr when there is none.
std::FILE* console_stream()
{
    static std::FILE* const stream = [] {
        std::FILE* tty = std::fopen("/dev/tty", "w");
        return tty ? tty : stderr;
    }();
    return stream;
}

}  // namespace

void console_printf(const char* format, ...)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::FILE* stream = console_stream();
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
    std::fflush(stream);
}

}  // namespace zorvex
