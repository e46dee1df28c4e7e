#include "platform/console.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace zorvex {

namespace {

// Set by set_console_stream; read by every thread that prints a console line.
std::atomic<std::FILE*> Console_Stream_Override{nullptr};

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
    std::FILE* stream = Console_Stream_Override.load();
    if (stream == nullptr) stream = console_stream();
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
    std::fflush(stream);
}

void set_console_stream(std::FILE* stream)
{
    Console_Stream_Override.store(stream);
}

}  // namespace zorvex
